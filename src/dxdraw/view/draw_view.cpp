/*
 * Gives drawing views a transform made of position, pivot, scale and two rotations, and lets a
 * DrawGroup draw and hit-test its children under its own transform. VM_BUILDTRANSFORM climbs to
 * the root. On the way back down, each group applies its transform to a fresh matrix and adds its
 * parts to a TransformRecord. VM_GETTRANSFORM hands out a group's matrix pointer and record as
 * they stand while it draws. A group pushes the shared matrix before drawing its children and pops
 * it afterwards.
 */
#include "dxdraw/view/draw_view.h"

#include <cstring>

#include "dxdraw/view/matrix.h"

// Sums start at 0 and the scale product starts at 1, so accumulating the root's parts yields
// exactly those parts.
void TransformRecord::Reset() {
  for (int i = 0; i < 3; ++i) {
    position[i] = 0;
    pivot[i] = 0;
    scale[i] = 1;
    rotation[i] = 0;
    rotation2[i] = 0;
  }
}

// ---- DrawView ----

DrawView::DrawView() : matrix_(g_CurrentMatrix) { record_.Reset(); }

void DrawView::SetPositionPt(const win::POINT* point) { SetPositionInt(point->x, point->y); }

void DrawView::SetPositionInt(int32_t x, int32_t y) {
  position_[0] = static_cast<float>(x);
  position_[1] = static_cast<float>(y);
}

void DrawView::SetPosition(float x, float y) {
  position_[0] = x;
  position_[1] = y;
}

void DrawView::GetBounds(win::RECT* /*rect*/) {}

// Holds every ancestor's transform but not this view's own; with no parent the matrix stays the
// identity.
void DrawView::BuildParentTransform(float* m, TransformRecord* record) {
  std::memcpy(m, g_IdentityMatrix, sizeof(float) * kMatrixSize);
  record->Reset();
  if (GetParent()) {
    GetParent()->OnMessage(VM_BUILDTRANSFORM, reinterpret_cast<intptr_t>(m), reinterpret_cast<intptr_t>(record));
  }
}

// Example with one parent group at position (100, 50), scale 2, default parts and no pivot: the
// parent's matrix maps p to 2p + (100, 50), so a view at (10, 5) has its origin at (120, 60),
// truncated and saturated to 16 bits.
win::POINT DrawView::GetScreenOrigin() {
  float m[kMatrixSize];
  TransformRecord record;
  BuildParentTransform(m, &record);
  int16_t origin[2];
  MatrixTransformPoint(m, position_, origin);
  return {origin[0], origin[1]};
}

// A count of zero or less leaves the points unchanged.
void DrawView::LocalToScreen(win::POINT* points, int32_t count) {
  const win::POINT origin = GetScreenOrigin();
  for (int32_t i = 0; i < count; ++i) {
    points[i].x += origin.x;
    points[i].y += origin.y;
  }
}

void DrawView::LocalToScreenRect(win::RECT* rect) {
  const win::POINT origin = GetScreenOrigin();
  rect->left += origin.x;
  rect->top += origin.y;
  rect->right += origin.x;
  rect->bottom += origin.y;
}

// The origin comes from LocalToScreen on (0, 0), so an override of LocalToScreen also changes what
// is subtracted here.
void DrawView::ScreenToLocal(win::POINT* points, int32_t count) {
  win::POINT origin{0, 0};
  LocalToScreen(&origin, 1);
  for (int32_t i = 0; i < count; ++i) {
    points[i].x -= origin.x;
    points[i].y -= origin.y;
  }
}

void DrawView::ScreenToLocalRect(win::RECT* rect) {
  win::POINT origin{0, 0};
  LocalToScreen(&origin, 1);
  rect->left -= origin.x;
  rect->top -= origin.y;
  rect->right -= origin.x;
  rect->bottom -= origin.y;
}

// Each call acts on the point before whatever was applied earlier, so a point loses the pivot, is
// scaled, rotated, moved by position_ and turned by rotation2_. Position always applies; the other
// parts apply only when flagged in parts_, which holds pivot and scale by default.
void DrawView::ApplyTransform(float* m) {
  if (parts_ & PARTS_ROTATION2) MatrixRotate(m, rotation2_[0], rotation2_[1], rotation2_[2]);
  MatrixTranslateV(m, position_);
  if (parts_ & PARTS_ROTATION) MatrixRotate(m, rotation_[0], rotation_[1], rotation_[2]);
  if (parts_ & PARTS_SCALE) MatrixScaleV(m, scale_);
  if (parts_ & PARTS_PIVOT) MatrixTranslate(m, -pivot_[0], -pivot_[1], -pivot_[2]);
}

// Unlike ApplyTransform this ignores parts_, so the record counts rotations, pivot and scale even
// when the matrix leaves them out.
void DrawView::AccumulateTransform(TransformRecord* record) {
  for (int i = 0; i < 3; ++i) {
    record->rotation[i] += static_cast<float>(rotation_[i]);
    record->scale[i] *= scale_[i];
    record->pivot[i] += pivot_[i];
    record->rotation2[i] += static_cast<float>(rotation2_[i]);
    record->position[i] += position_[i];
  }
}

// Only a DrawGroup parent answers; otherwise matrix_ stays on g_CurrentMatrix. The pointer is
// copied, so this group writes into the very matrix its parent draws under.
void DrawView::FetchParentTransform() {
  record_.Reset();
  matrix_ = g_CurrentMatrix;
  if (GetParent()) {
    GetParent()->OnMessage(VM_GETTRANSFORM, reinterpret_cast<intptr_t>(&matrix_), reinterpret_cast<intptr_t>(&record_));
  }
}

void DrawView::RunCallback() {
  if (callback_) callback_(this);
}

intptr_t DrawView::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  if (message == VM_CALLBACK) {
    RunCallback();
    return 0;
  }
  return ssView::OnMessage(message, a, b);
}

void DrawView::Update() { RunCallback(); }

namespace {

template <typename T>
void Assign3(T* v, T x, T y, T z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

}  // namespace

void DrawView::SetPivot(float x, float y, float z) { Assign3(pivot_, x, y, z); }
void DrawView::SetScale(float x, float y, float z) { Assign3(scale_, x, y, z); }
void DrawView::SetRotation(int32_t x, int32_t y, int32_t z) { Assign3(rotation_, x, y, z); }
void DrawView::SetRotation2(int32_t x, int32_t y, int32_t z) { Assign3(rotation2_, x, y, z); }

// ---- DrawGroup ----

void DrawGroup::PushMatrixOf(const float* m) { PushMatrix(m); }
void DrawGroup::PopMatrixOf(float* m) { PopMatrix(m); }

void DrawGroup::GetBounds(win::RECT* rect) {
  float m[kMatrixSize];
  TransformRecord record;
  BuildParentTransform(m, &record);
  int16_t origin[2];
  MatrixTransformPoint(m, position_, origin);
  rect->left = origin[0];
  rect->top = origin[1];
  // Example: width_ 100, scale_[0] 2 and an ancestors' scale product of 0.5 put the right edge 100
  // pixels from the left; rotation is not taken into account.
  rect->right = rect->left + SaturateToInt32(static_cast<float>(width_) * scale_[0] * record.scale[0]);
  rect->bottom = rect->top + SaturateToInt32(static_cast<float>(height_) * scale_[1] * record.scale[1]);
}

intptr_t DrawGroup::HitTest(win::POINT* point, ssView** found) {
  if (!IsVisible()) return 0;
  const win::POINT saved = *point;
  // Only the position is removed, truncated, so children test the point in this group's
  // coordinates without scale or rotation.
  point->x -= SaturateToInt32(position_[0]);
  point->y -= SaturateToInt32(position_[1]);
  *found = nullptr;
  // Topmost (last) child first.
  for (ssView* child = GetLastChild(); child; child = child->GetPrevSibling()) {
    child->OnMessage(VM_HITTEST, reinterpret_cast<intptr_t>(point), reinterpret_cast<intptr_t>(found));
    // On a hit the point stays shifted; only a miss restores it.
    if (*found) return 1;
  }
  *point = saved;
  return 0;
}

intptr_t DrawGroup::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case VM_CALLBACK:
      RunCallback();
      return 0;
    case VM_GETTRANSFORM:
      *reinterpret_cast<TransformRecord*>(b) = record_;
      *reinterpret_cast<float**>(a) = matrix_;
      return 0;
    case VM_BUILDTRANSFORM:
      // The ancestors apply first, so the matrix composes from the root down to this group.
      if (GetParent()) GetParent()->OnMessage(VM_BUILDTRANSFORM, a, b);
      ApplyTransform(reinterpret_cast<float*>(a));
      AccumulateTransform(reinterpret_cast<TransformRecord*>(b));
      return 0;
    case VM_HITTEST:
      return HitTest(reinterpret_cast<win::POINT*>(a), reinterpret_cast<ssView**>(b));
    default:
      return ssGroup::OnMessage(message, a, b);
  }
}

void DrawGroup::Update() {
  RunCallback();
  ssGroup::Update();
}

void DrawGroup::Draw(DrawContext* context) {
  if (!IsVisible()) return;
  WithOwnTransform([&] { ssGroup::Draw(context); });
}

// Drawing views: a position, a pivot, a scale and two rotations, composed into the current matrix
// while the tree is walked. A DrawGroup is a DrawView that is also an ssGroup and draws its children
// under its own transform.
#pragma once

#include <cstdint>

#include "dxdraw/view/view.h"
#include "platform/system/win_types.h"

// The accumulated transform of a view and its ancestors: sums of positions, pivots and rotations,
// the product of the scales.
struct TransformRecord {
  float position[3];
  float pivot[3];
  float scale[3];
  float rotation[3];
  float rotation2[3];

  void Reset();
};

// Which parts of a view's transform ApplyTransform uses.
enum DrawPartsFlags : uint32_t {
  PARTS_PIVOT = 1,
  PARTS_SCALE = 2,
  PARTS_ROTATION = 4,
  PARTS_ROTATION2 = 8,
};

class DrawView : public virtual ssView {
 public:
  using UpdateCallback = void (*)(DrawView* view);

  DrawView();

  virtual void SetPositionPt(const win::POINT* point);
  virtual void SetPositionInt(int32_t x, int32_t y);
  virtual void SetPosition(float x, float y);
  virtual void GetBounds(win::RECT* rect);
  // Only the screen origin moves the points: scale and rotation are not applied to them.
  virtual void LocalToScreen(win::POINT* points, int32_t count);
  virtual void LocalToScreenRect(win::RECT* rect);
  virtual void ScreenToLocal(win::POINT* points, int32_t count);
  virtual void ScreenToLocalRect(win::RECT* rect);
  virtual void ApplyTransform(float* m);
  virtual void AccumulateTransform(TransformRecord* record);

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  void Update() override;

  // Resets the record and takes the parent group's matrix pointer and record.
  void FetchParentTransform();
  // The screen position of the view's origin: its position under all ancestors' transforms.
  win::POINT GetScreenOrigin();

  void SetUpdateCallback(UpdateCallback callback) { callback_ = callback; }
  void SetPivot(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void SetRotation(int32_t x, int32_t y, int32_t z);
  void SetRotation2(int32_t x, int32_t y, int32_t z);
  void SetPartsFlags(uint32_t flags) { parts_ = flags; }
  const float* GetPosition() const { return position_; }
  const TransformRecord& GetTransformRecord() const { return record_; }
  float* GetMatrix() const { return matrix_; }

 protected:
  // The parents' transforms composed from the root, into a fresh matrix and record.
  void BuildParentTransform(float* m, TransformRecord* record);
  void RunCallback();

  UpdateCallback callback_ = nullptr;
  float* matrix_;
  float position_[3] = {0, 0, 0};
  float pivot_[3] = {0, 0, 0};
  float scale_[3] = {1, 1, 1};
  int32_t rotation_[3] = {0, 0, 0};
  int32_t rotation2_[3] = {0, 0, 0};
  uint32_t parts_ = PARTS_PIVOT | PARTS_SCALE;
  TransformRecord record_;
};

class DrawGroup : public DrawView, public virtual ssGroup {
 public:
  DrawGroup() = default;

  void GetBounds(win::RECT* rect) override;

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  void Update() override;
  void Draw(DrawContext* context) override;

  void SetSize(int16_t width, int16_t height) {
    width_ = width;
    height_ = height;
  }
  int16_t GetWidth() const { return width_; }
  int16_t GetHeight() const { return height_; }

 protected:
  // Runs `body` with this group's transform applied to the current matrix, restoring it afterwards.
  template <typename Body>
  void WithOwnTransform(Body body) {
    FetchParentTransform();
    AccumulateTransform(&record_);
    PushMatrixOf(matrix_);
    ApplyTransform(matrix_);
    try {
      body();
    } catch (...) {
      PopMatrixOf(matrix_);
      throw;
    }
    PopMatrixOf(matrix_);
  }

 private:
  static void PushMatrixOf(const float* m);
  static void PopMatrixOf(float* m);
  intptr_t HitTest(win::POINT* point, ssView** found);

  int16_t width_ = 0;
  int16_t height_ = 0;
};

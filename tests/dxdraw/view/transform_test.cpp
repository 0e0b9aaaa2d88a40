/*
 * Tests the matrix helpers, the transforms of the draw tree and hover tracking. Points map through
 * MatrixTransformPoint into 16-bit coordinates that saturate, and a global matrix stack of 128
 * entries throws ErrorObject on overflow and underflow. DrawGroup and DrawView trees combine
 * position, pivot, scale and rotation into screen origins and bounds. The draw walk must leave
 * g_CurrentMatrix at identity and the stack empty, even when a view throws. The remaining tests
 * cover update callbacks, change flags reaching DxDrawViews through nested groups, and
 * HoverTracker's hit-testing of rectangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dxdraw/view/display_view.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/view/hover_tracker.h"
#include "dxdraw/view/matrix.h"
#include "lib/error.h"

namespace {

void SetIdentity(float* m) { std::memcpy(m, g_IdentityMatrix, sizeof(float) * kMatrixSize); }

// Maps (x, y, 0) and returns the 16-bit result as a POINT.
win::POINT Map(const float* m, float x, float y) {
  const float xyz[3] = {x, y, 0};
  int16_t out[2];
  MatrixTransformPoint(m, xyz, out);
  return {out[0], out[1]};
}

TEST(Matrix, OperationsMapPoints) {
  struct Case {
    const char* name;
    void (*build)(float* m);
    win::POINT expected;  // where (10, 5) goes
  };
  // Angles use 65536 units per turn, 16384 a quarter; the later operation acts on the point first,
  // so (10, 5) is scaled to (20, 10) and then moved to (120, 10).
  const Case cases[] = {
      {"identity", [](float*) {}, {10, 5}},
      {"translate", [](float* m) { MatrixTranslate(m, 3, -4, 0); }, {13, 1}},
      {"scale", [](float* m) { MatrixScale(m, 2, 3, 1); }, {20, 15}},
      {"quarter turn about z", [](float* m) { MatrixRotateZ(m, 16384); }, {-5, 10}},
      {"full turn is no turn", [](float* m) { MatrixRotateZ(m, 65536); }, {10, 5}},
      {"half turn about y mirrors x", [](float* m) { MatrixRotateY(m, 32768); }, {-10, 5}},
      {"half turn about x mirrors y", [](float* m) { MatrixRotateX(m, 32768); }, {10, -5}},
      {"translate then scale", [](float* m) { MatrixTranslate(m, 100, 0, 0); MatrixScale(m, 2, 2, 1); }, {120, 10}},
  };
  for (const Case& test : cases) {
    float m[kMatrixSize];
    SetIdentity(m);
    test.build(m);
    const win::POINT p = Map(m, 10, 5);
    // Rotations are computed in floating point: allow the truncation to land one unit off.
    EXPECT_NEAR(p.x, test.expected.x, 1) << test.name;
    EXPECT_NEAR(p.y, test.expected.y, 1) << test.name;
  }
}

TEST(Matrix, PointConversionSaturates) {
  float m[kMatrixSize];
  SetIdentity(m);
  // Results clamp to the int16 range rather than wrapping.
  EXPECT_EQ(Map(m, 1e9f, -1e9f), (win::POINT{32767, -32768}));
  // NaN maps to 0.
  EXPECT_EQ(Map(m, std::numeric_limits<float>::quiet_NaN(), 0), (win::POINT{0, 0}));
  // Conversion truncates toward zero: 3.9 to 3, -7.9 to -7.
  EXPECT_EQ(Map(m, 3.9f, -7.9f), (win::POINT{3, -7}));
  EXPECT_EQ(SaturateToInt32(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(SaturateToInt32(-3.99f), -3);
}

TEST(MatrixStack, OverflowAndUnderflowRaiseAndLeaveTheStackAlone) {
  float m[kMatrixSize];
  SetIdentity(m);
  // The stack is global, so each test must leave it empty for the next.
  ASSERT_EQ(GetMatrixStackDepth(), 0);
  for (int i = 0; i < 128; ++i) {
    // Element 12 holds the x translation (read the same way by MatrixProbe), tagging each pushed
    // entry with its index.
    m[12] = static_cast<float>(i);
    PushMatrix(m);
  }
  // The 129th push throws and leaves the depth at 128.
  EXPECT_THROW(PushMatrix(m), ErrorObject);
  EXPECT_EQ(GetMatrixStackDepth(), 128);
  // Popping returns the last entry pushed, tagged 127.
  PopMatrix(m);
  EXPECT_EQ(m[12], 127.0f);
  while (GetMatrixStackDepth() > 0) PopMatrix(m);
  EXPECT_EQ(m[12], 0.0f);
  // Popping an empty stack throws and leaves the depth at 0.
  EXPECT_THROW(PopMatrix(m), ErrorObject);
  EXPECT_EQ(GetMatrixStackDepth(), 0);
}

// Groups and views are created with new and destroyed through Destroy; the root owns the rest.
class Transforms : public ::testing::Test {
 protected:
  // Destroy on the root frees every child added below it.
  void TearDown() override { root->Destroy(); }
  DrawGroup* root = new DrawGroup;
};

TEST_F(Transforms, ScreenOriginAddsTheGroupsPositions) {
  DrawGroup* group = new DrawGroup;
  DrawView* view = new DrawView;
  root->AddChild(group);
  group->AddChild(view);
  group->SetPositionInt(100, 50);
  view->SetPositionInt(10, 20);
  EXPECT_EQ(view->GetScreenOrigin(), (win::POINT{110, 70}));

  win::POINT points[2] = {{110, 70}, {0, 0}};
  // Converts both points in place by subtracting the screen origin (110, 70).
  view->ScreenToLocal(points, 2);
  EXPECT_EQ(points[0], (win::POINT{0, 0}));
  EXPECT_EQ(points[1], (win::POINT{-110, -70}));
  win::RECT rect{0, 0, 5, 5};
  view->LocalToScreenRect(&rect);
  EXPECT_EQ(rect, (win::RECT{110, 70, 115, 75}));
  view->ScreenToLocalRect(&rect);
  EXPECT_EQ(rect, (win::RECT{0, 0, 5, 5}));
}

TEST_F(Transforms, PivotAndScaleComposeAsTranslateScaleUnpivot) {
  DrawGroup* group = new DrawGroup;
  DrawView* view = new DrawView;
  root->AddChild(group);
  group->AddChild(view);
  group->SetPositionInt(100, 100);
  group->SetPivot(5, 5, 0);
  group->SetScale(2, 2, 1);
  view->SetPositionInt(10, 10);
  EXPECT_EQ(view->GetScreenOrigin(), (win::POINT{110, 110}));  // 100 + 2 x (10 - 5)

  // Only the pivot applies now: 100 + (10 - 5) = 105.
  group->SetPartsFlags(PARTS_PIVOT);  // the scale is left out
  EXPECT_EQ(view->GetScreenOrigin(), (win::POINT{105, 105}));
  group->SetPartsFlags(PARTS_PIVOT | PARTS_SCALE | PARTS_ROTATION);
  group->SetRotation(0, 0, 16384);  // a quarter turn after the move: (5, 5) x 2 turns to (-10, 10)
  const win::POINT turned = view->GetScreenOrigin();
  EXPECT_NEAR(turned.x, 90, 1);
  EXPECT_NEAR(turned.y, 110, 1);
}

TEST_F(Transforms, GroupBoundsUseTheAccumulatedScale) {
  DrawGroup* outer = new DrawGroup;
  DrawGroup* inner = new DrawGroup;
  root->AddChild(outer);
  outer->AddChild(inner);
  outer->SetScale(1.5f, 1.5f, 1);
  outer->SetPivot(0, 0, 0);
  inner->SetPositionInt(100, 50);
  inner->SetScale(2, 1, 1);
  inner->SetSize(40, 30);
  win::RECT bounds;
  inner->GetBounds(&bounds);
  // Positions and sizes pick up the outer scale of 1.5: (100, 50) becomes (150, 75), and 40 x 2 x
  // 1.5 = 120 wide, 30 x 1 x 1.5 = 45 tall.
  EXPECT_EQ(bounds, (win::RECT{150, 75, 150 + 120, 75 + 45}));
}

// A view that records the translation of the current matrix it is drawn under.
class MatrixProbe : public DrawView {
 public:
  void Draw(DrawContext*) override {
    // Reads the matrix as the walk has built it down to this view.
    FetchParentTransform();
    seen_x = GetMatrix()[12];
    if (throw_on_draw) TOVI_RAISE(u"draw failed");
  }
  float seen_x = -1;
  bool throw_on_draw = false;
};

TEST_F(Transforms, DrawWalkAppliesEachGroupAndRestoresTheMatrix) {
  DrawGroup* group = new DrawGroup;
  MatrixProbe* probe = new MatrixProbe;
  root->AddChild(group);
  group->AddChild(probe);
  root->SetPositionInt(7, 0);
  group->SetPositionInt(30, 0);
  root->Draw(nullptr);
  // The root's 7 plus the group's 30.
  EXPECT_EQ(probe->seen_x, 37.0f);
  // The walk restores the current matrix and pops what it pushed.
  EXPECT_EQ(0, std::memcmp(g_CurrentMatrix, g_IdentityMatrix, sizeof(g_CurrentMatrix)));
  EXPECT_EQ(GetMatrixStackDepth(), 0);

  probe->throw_on_draw = true;
  EXPECT_THROW(root->Draw(nullptr), ErrorObject);
  // The same holds when a view throws during the walk.
  EXPECT_EQ(0, std::memcmp(g_CurrentMatrix, g_IdentityMatrix, sizeof(g_CurrentMatrix)));
  EXPECT_EQ(GetMatrixStackDepth(), 0);

  group->Hide();
  probe->seen_x = -1;
  root->Draw(nullptr);
  EXPECT_EQ(probe->seen_x, -1.0f) << "a hidden group draws nothing";
}

TEST_F(Transforms, UpdateRunsCallbacksThroughTheTree) {
  // Static, so the capture-less callbacks can reach it.
  static int calls;
  calls = 0;
  DrawView* view = new DrawView;
  root->AddChild(view);
  root->SetUpdateCallback([](DrawView*) { calls += 10; });
  view->SetUpdateCallback([](DrawView*) { calls += 1; });
  root->Update();
  // One Update on the root runs the root's callback (10) and the child's (1).
  EXPECT_EQ(calls, 11);
  // VM_CALLBACK runs only the receiving view's callback and returns 0.
  EXPECT_EQ(view->OnMessage(VM_CALLBACK, 0, 0), 0);
  EXPECT_EQ(calls, 12);
}

TEST_F(Transforms, DisplayGroupPassesMovesAndVisibilityToItsViews) {
  auto* group = new DxDraw::DxDrawGroup;
  auto* inner = new DxDraw::DxDrawGroup;
  auto* a = new DxDraw::DxDrawView;
  auto* b = new DxDraw::DxDrawView;
  root->AddChild(group);
  group->AddChild(a);
  group->AddChild(inner);
  inner->AddChild(b);
  EXPECT_EQ(a->GetChangeFlags(), uint32_t{DxDraw::CHG_ALL}) << "attached";
  // VM_ENDFRAME clears the flags, so the checks below see only the new changes.
  a->OnMessage(VM_ENDFRAME, 0, 0);
  b->OnMessage(VM_ENDFRAME, 0, 0);

  group->SetPositionInt(5, 5);
  EXPECT_EQ(a->GetChangeFlags(), uint32_t{DxDraw::CHG_MOVED});
  // A move of the outer group reaches the view inside the nested group too.
  EXPECT_EQ(b->GetChangeFlags(), uint32_t{DxDraw::CHG_MOVED});
  group->Hide();
  // Hiding adds CHG_ALL to the move still pending.
  EXPECT_EQ(b->GetChangeFlags(), uint32_t{DxDraw::CHG_MOVED | DxDraw::CHG_ALL});
}

TEST(HoverTracker, ReportsChangesOfTheHoveredRectangle) {
  const win::RECT buttons[2] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
  struct Step {
    int32_t x, y;
    int32_t result, changed, previous;
  };
  // Each step gives the result (button index or -1), the changed flag and the previous index; at
  // an unchanged point nothing is updated, otherwise previous takes the last result.
  const Step steps[] = {
      {50, 50, -1, 1, -1},  // the first update after a reset reports a change
      {50, 50, -1, 0, -1},
      {5, 5, 0, 1, -1},
      {5, 5, 0, 0, -1},  // same place: nothing new
      {6, 5, 0, 0, 0},   // moved within the same button
      {25, 5, 1, 1, 0},
      {10, 5, -1, 1, 1},  // right edge excluded
  };
  HoverTracker tracker;
  int index = 0;
  for (const Step& step : steps) {
    // A null view uses the coordinates as they are.
    EXPECT_EQ(tracker.Update(buttons, 2, step.x, step.y, nullptr), step.result) << "step " << index;
    EXPECT_EQ(tracker.changed, step.changed) << "step " << index;
    EXPECT_EQ(tracker.previous, step.previous) << "step " << index;
    ++index;
  }
}

TEST(HoverTracker, ConvertsThroughTheViewsOrigin) {
  DrawGroup* root = new DrawGroup;
  root->SetPositionInt(100, 100);
  const win::RECT button{0, 0, 10, 10};
  HoverTracker tracker;
  // With the root at (100, 100), screen (105, 105) is local (5, 5), inside the button, while (5,
  // 5) becomes (-95, -95), outside it.
  EXPECT_EQ(tracker.Update(&button, 1, 105, 105, root), 0);
  EXPECT_EQ(tracker.Update(&button, 1, 5, 5, root), -1);
  root->Destroy();
}

}  // namespace

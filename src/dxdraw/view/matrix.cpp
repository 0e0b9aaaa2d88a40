/*
 * Keeps the process-wide current matrix and a fixed-size stack of saved matrices, and builds
 * transforms in place. Each translate, scale or rotate call folds its step into the rows, so that
 * the step acts on a point before the steps already in the matrix. The stack is sized once by
 * AllocMatrixStack, and pushes and pops must pair up.
 */
#include "dxdraw/view/matrix.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lib/error.h"

float g_CurrentMatrix[kMatrixSize] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float g_IdentityMatrix[kMatrixSize] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

struct MatrixStack {
  std::vector<float> storage;  // capacity x 16 floats
  int capacity = 0;
  int depth = 0;
};

MatrixStack g_stack;

void AngleToCosSin(int32_t angle, float* c, float* s) {
  // Only the low 16 bits count: 16384 gives a quarter turn with c 0 and s 1, and 65536 + 16384
  // gives the same.
  const double radians = static_cast<double>(angle & 0xFFFF) * (2.0 * 3.14159265358979323846) / 65536.0;
  *c = static_cast<float>(std::cos(radians));
  *s = static_cast<float>(std::sin(radians));
}

// Rows r and q become r·c + q·s and q·c − r·s (all four columns).
void RotateRows(float* m, int r, int q, int32_t angle) {
  float c, s;
  AngleToCosSin(angle, &c, &s);
  for (int j = 0; j < 4; ++j) {
    // Both old values are read before either row is written, so neither update sees the other's
    // result.
    const float row_r = m[r * 4 + j];
    const float row_q = m[q * 4 + j];
    m[r * 4 + j] = row_r * c + row_q * s;
    m[q * 4 + j] = row_q * c - row_r * s;
  }
}

template <typename Int>
Int SaturateTo(float value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(static_cast<double>(value));
  // Truncation comes first: -3.9 gives -3, and 40000.7 as int16 gives 32767.
  if (truncated <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(truncated);
}

}  // namespace

void MatrixTranslate(float* m, float x, float y, float z) {
  // Row 3 gains x·row0 + y·row1 + z·row2, which moves the point by (x, y, z) before the matrix
  // maps it.
  for (int j = 0; j < 4; ++j) m[12 + j] += m[j] * x + m[4 + j] * y + m[8 + j] * z;
}

void MatrixTranslateV(float* m, const float* xyz) { MatrixTranslate(m, xyz[0], xyz[1], xyz[2]); }

void MatrixScale(float* m, float sx, float sy, float sz) {
  // Only the first three columns are scaled; column 3 of the axis rows is left as it is.
  for (int j = 0; j < 3; ++j) {
    m[j] *= sx;
    m[4 + j] *= sy;
    m[8 + j] *= sz;
  }
}

void MatrixScaleV(float* m, const float* xyz) { MatrixScale(m, xyz[0], xyz[1], xyz[2]); }

void MatrixRotateX(float* m, int32_t angle) { RotateRows(m, 1, 2, angle); }

// Row 0 becomes row0·c − row2·s: the same rotation with rows 2 and 0 exchanged.
void MatrixRotateY(float* m, int32_t angle) { RotateRows(m, 2, 0, angle); }

void MatrixRotateZ(float* m, int32_t angle) { RotateRows(m, 0, 1, angle); }

void MatrixRotate(float* m, int32_t ax, int32_t ay, int32_t az) {
  // Applied Y, X, Z, so a point is turned about Z first, then X, then Y.
  MatrixRotateY(m, ay);
  MatrixRotateX(m, ax);
  MatrixRotateZ(m, az);
}

void MatrixTransformPoint(const float* m, const float* xyz, int16_t* out) {
  out[0] = SaturateToInt16(m[0] * xyz[0] + m[4] * xyz[1] + m[8] * xyz[2] + m[12]);
  out[1] = SaturateToInt16(m[1] * xyz[0] + m[5] * xyz[1] + m[9] * xyz[2] + m[13]);
}

int16_t SaturateToInt16(float value) { return SaturateTo<int16_t>(value); }
int32_t SaturateToInt32(float value) { return SaturateTo<int32_t>(value); }

void AllocMatrixStack(int capacity) {
  // A negative capacity counts as 0, and a new allocation empties the stack.
  g_stack.capacity = capacity > 0 ? capacity : 0;
  g_stack.storage.assign(static_cast<size_t>(g_stack.capacity) * kMatrixSize, 0.0f);
  g_stack.depth = 0;
}

std::vector<StateEntry> MatrixState() {
  // Each entry gives a name, a step that puts the state back and a test of whether it is in that
  // state.
  return {{"g_CurrentMatrix", [] { std::memcpy(g_CurrentMatrix, g_IdentityMatrix, sizeof(g_CurrentMatrix)); },
           [] { return std::memcmp(g_CurrentMatrix, g_IdentityMatrix, sizeof(g_CurrentMatrix)) == 0; }},
          {"matrix.cpp:g_stack", [] { g_stack.depth = 0; }, [] { return g_stack.depth == 0; }}};
}

void FreeMatrixStack() {
  g_stack.storage.clear();
  g_stack.storage.shrink_to_fit();
  g_stack.capacity = 0;
  g_stack.depth = 0;
}

void PushMatrix(const float* m) {
  // The check comes before the copy and the depth change.
  if (g_stack.depth >= g_stack.capacity) {
    TOVI_RAISE(u"Matrix stack overflow (%d matrices)", g_stack.capacity);
  }
  std::memcpy(&g_stack.storage[static_cast<size_t>(g_stack.depth) * kMatrixSize], m, sizeof(float) * kMatrixSize);
  ++g_stack.depth;
}

void PopMatrix(float* m) {
  if (g_stack.depth <= 0) TOVI_RAISE(u"Matrix stack underflow");
  --g_stack.depth;
  std::memcpy(m, &g_stack.storage[static_cast<size_t>(g_stack.depth) * kMatrixSize], sizeof(float) * kMatrixSize);
}

int GetMatrixStackDepth() { return g_stack.depth; }

int GetMatrixStackCapacity() { return g_stack.capacity; }

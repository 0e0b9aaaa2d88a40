// 4 x 4 float matrices of the view tree, the process-wide current matrix and the matrix stack.
// A point (x, y, z) maps to x' = m0·x + m4·y + m8·z + m12 and y' = m1·x + m5·y + m9·z + m13: rows 0
// to 2 are the axes, row 3 the translation. Angles have 65536 units per full turn.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

constexpr int kMatrixSize = 16;

// The matrix that views draw under (the identity between frames), and an identity to copy from.
extern float g_CurrentMatrix[kMatrixSize];
extern const float g_IdentityMatrix[kMatrixSize];

void MatrixTranslate(float* m, float x, float y, float z);
void MatrixTranslateV(float* m, const float* xyz);
void MatrixScale(float* m, float sx, float sy, float sz);
void MatrixScaleV(float* m, const float* xyz);
void MatrixRotateX(float* m, int32_t angle);
void MatrixRotateY(float* m, int32_t angle);
void MatrixRotateZ(float* m, int32_t angle);
// Y, then X, then Z.
void MatrixRotate(float* m, int32_t ax, int32_t ay, int32_t az);
// Maps (x, y, z) to the signed 16-bit pair (x', y'), truncated toward zero and saturated.
void MatrixTransformPoint(const float* m, const float* xyz, int16_t* out);

// Float to integer conversions that truncate toward zero and saturate (NaN gives 0).
int16_t SaturateToInt16(float value);
int32_t SaturateToInt32(float value);

// The matrix stack. Pushing onto a full (or unallocated) stack and popping an empty one raise the
// error object and leave the stack unchanged.
void AllocMatrixStack(int capacity);
void FreeMatrixStack();
// The matrices' entries of the program-wide state (dxdraw/window/dxdraw_state.h): the current
// matrix is the identity and the stack (allocated once by the start-up) is empty.
std::vector<StateEntry> MatrixState();
void PushMatrix(const float* m);
void PopMatrix(float* m);
int GetMatrixStackDepth();
// The matrices the stack holds at most; 0 while none is allocated.
int GetMatrixStackCapacity();

// Dialog 102 "ドライバの選択": the display set-up's device chooser, given with the "--SELDRIVER"
// switch. Main thread only.
#pragma once

#include <cstdint>

#include "dxdraw/window/display.h"

constexpr int32_t kDriverDialogId = 102;
constexpr int32_t kDriverListId = 1000;

// Makes dialog 102's template known to the dialog layer.
void RegisterDriverChoiceDialog();

// Runs dialog 102 modally without an owner over the devices' descriptions, the first selected; the
// chosen index, or -1 when it was cancelled.
int32_t ShowDriverChoiceDialog(const DisplayDeviceList& devices);

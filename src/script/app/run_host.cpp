/*
 * Keeps the installed RunHost; while none is installed, CurrentRunHost returns a base RunHost
 * whose steps do only what the base class does.
 */
#include "script/app/run_host.h"

#include "platform/display/presenter.h"
#include "script/base/program_state.h"

namespace {

RunHost g_no_host;
RunHost* g_host = nullptr;

}  // namespace

int RunHost::EndSecondInstance() { return kExitNormal; }

Platform::PresentTarget* RunHost::PresentTarget(win::HWND window) { return Platform::FindPresentTarget(window); }

void InstallRunHost(RunHost* host) { g_host = host; }

RunHost& CurrentRunHost() { return g_host ? *g_host : g_no_host; }

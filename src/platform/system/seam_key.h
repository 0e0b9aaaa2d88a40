// The key that the setters of a back end's seams ask for (window_backend.h, message_box.h, dialog.h,
// audio_device.h, clock.h): only InstallBackend (backend/backend.h) makes one, so that a back end is
// installed whole and by one call, never one seam at a time.
#pragma once

namespace Platform {

class Backend;
void InstallBackend(Backend* backend);

class SeamKey {
  friend void InstallBackend(Backend* backend);
  SeamKey() = default;
};

}  // namespace Platform

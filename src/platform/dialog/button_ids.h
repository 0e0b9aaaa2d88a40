// The ids of the standard buttons: what a message box returns, and the commands that end a dialog.
#pragma once

namespace Platform {

enum MessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

}  // namespace Platform

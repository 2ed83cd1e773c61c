#pragma once

// Message boxes and the wait cursor of code below the screens, shown with
// Qt on the user-interface thread.
void QVXInstallQtUIHooks();

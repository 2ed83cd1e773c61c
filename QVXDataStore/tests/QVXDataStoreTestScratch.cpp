#include <stdlib.h>
#include <unistd.h>

namespace
{
// The stores commit with full flushes to disk; a test never cuts the power,
// so waiting for the disk at each commit only makes the suite slow. When the
// caller chose no scratch folder and the machine has a memory file system,
// the run's scratch files (and so its SQLite databases) live there. This
// runs before main makes the run's scratch folder.
const bool scratchInMemory = []
{
    if (getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK | X_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    return true;
}();
} // namespace

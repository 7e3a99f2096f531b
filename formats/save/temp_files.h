#pragma once
// The temporary files a save writes beside its target before renaming them
// over it: their names, their removal when the program is stopped during the
// save, and the sweep of those a killed program left behind.
#include <filesystem>

namespace formats::save {

// "<target's name>.~PID-N-ATTEMPT.tmp" in the target's folder, so that the
// final rename never crosses file systems. N is random.
std::filesystem::path temp_name_for(const std::filesystem::path& target, unsigned attempt);

// Removes the files of that pattern for `target` whose process is no longer
// running and which have not been written to for a minute (a folder shared
// over the network may hold a save in progress from another machine, whose
// process ids mean nothing here). Anything else is left alone; failures are
// ignored.
void remove_stale_temps(const std::filesystem::path& target);

// While one lives, SIGINT, SIGTERM and SIGHUP (Ctrl-C, kill, a closed
// terminal) first remove the temporary file it names, then end the program
// as they would have. On Windows the console's Ctrl-C, Ctrl-Break and closed
// window do the same; there the file must be open shared for deletion. Signals the program ignores or handles itself are left
// so. One save at a time is guarded; one made while another is under way
// goes without.
class TempFileGuard {
public:
    TempFileGuard();
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    // Names the file a signal removes; call before creating it, so that no
    // moment passes in which it exists unguarded.
    void cover(const std::filesystem::path& temp);
    // From here on a signal removes nothing: the file was renamed, or removed.
    void release();

private:
    bool owner_ = false;
};

}  // namespace formats::save

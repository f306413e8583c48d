#pragma once

#include <functional>
#include <string>

namespace ms {

// A per-user folder for saved progress and records: made with its missing parents, the folder itself
// and the files opened through OpenFile readable by their owner only.
class PrivateDir {
public:
    // True when `path` is a folder afterwards; a folder of ours that others may enter is made 0700.
    // On failure `error` (if given) says what is wrong.
    static bool Ensure(const std::string& path, std::string* error);

    // Opens a file in such a folder (flags as for open(2); a new file is 0600, one of ours loses the
    // access it gives others). Never blocks and refuses anything but a regular file, so a FIFO or device
    // put in its place cannot hang or feed the program; symbolic links are refused unless `followLinks`.
    // Returns the descriptor, or -1 with errno set and `error` (if given) saying why.
    static int OpenFile(const std::string& path, int flags, std::string* error, bool followLinks = false);

    // Replaces the open(2) call of OpenFile until reset with an empty function; lets tests meet
    // errors that root never gets.
    using OpenFunction = std::function<int(const std::string& path, int flags, int mode)>;
    static void SetOpenForTesting(OpenFunction open);
};

}  // namespace ms

#pragma once

// Gives a finished file its final name without ever replacing what stands there (a file, a
// link, a FIFO, a folder), whatever the file system offers: a rename that refuses to replace
// where there is one; else a hard link, which never replaces either; else, where there are
// neither (FAT reached through FUSE, some network shares), the final name is taken first with
// O_EXCL|O_NOFOLLOW and the finished file renamed over that placeholder, once it is checked to
// be still the one just made.
class NoReplaceRename {
public:
    // Moves `from` in the folder `fromDir` to `to` in `toDir` (open folders, or AT_FDCWD with
    // paths). 0 when done; else the system's error, EEXIST when anything stands at `to`, and
    // `from` is left where it was.
    static int move(int fromDir, const char* from, int toDir, const char* to);

    // Tests stand in for a file system with neither the refusing rename nor hard links.
    static void pretendNeitherForTest(bool on);
};

// Writing files and descriptors as every host program does: a write that
// goes on until all is written, a new file that never replaces one, and the
// standard descriptors kept taken.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace mask13::files {

// Writes all `size` bytes to descriptor fd, again after an interrupted write;
// 0, or the errno of the write that failed.
int WriteAll(int fd, const void* data, size_t size);
inline int WriteAll(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

// Writes `size` bytes as the new file `name` in `dir`, flushed to the disk:
// 0 once it is there whole, otherwise the errno of what failed (EEXIST: the
// name is taken, by whatever kind of file), and nothing is left behind, under
// `name` or any other. The file is made without a name (O_TMPFILE) and linked
// to `name`; where the file system cannot, under a hidden temporary name that
// is linked to `name` (or renamed there, never over a file) and removed. It
// gets the permissions a new file gets, 0666 less the umask.
enum class TempFile { kUnnamed, kNamed };
int WriteNewFile(const std::string& dir, const std::string& name, const void* data, size_t size,
                 TempFile temp = TempFile::kUnnamed);

// A new file in `dir` that has no name yet (O_TMPFILE), open for writing,
// with permissions `mode`: its descriptor, or -1 with errno set where the
// file system cannot make one or no name could be given to it later (there
// is no /proc). Closed before it is named, it is gone, whatever ends the process.
int OpenUnnamed(const std::string& dir, unsigned mode);
// Gives the file OpenUnnamed made the name `path`, which must be free: 0, or
// the errno of the link that failed (EEXIST: the name is taken).
int NameUnnamed(int fd, const std::string& path);

// Standard input, output and error that were closed keep their numbers,
// each held by /dev/null opened for reading, so that nothing the program
// opens later takes one of them and receives what was meant for it. A write
// to a held output fails with EBADF, as it would have on the closed one.
// Called once, first thing.
void HoldStandardDescriptors();

}  // namespace mask13::files

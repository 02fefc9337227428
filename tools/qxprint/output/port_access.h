#pragma once
// What the person may do with the file a port's name leads to, judged as the shell judges it
// before it lets a command write there.
#include <filesystem>

#include "platform/spool/port_target.h"

namespace qx::print {

// Refuses, in words (OutputError), a port file the person may not write, as the system judges
// a write for them (the shell's ">" and cp refuse it the same): read-only, another user's,
// immutable (chattr +i). The job would replace it whole, so it is kept as it is. `followed`
// ended at a file.
void RefuseFileNotWritable(const qx::spool::PortTarget& followed);

// Refuses, in words (OutputError), a port file the person may write but the job may not
// replace, which the system would refuse only once the whole job was made: another user's file
// in a sticky folder (as /tmp) that is not the person's either, which the system's guard of
// such folders keeps, and an append-only file (chattr +a), or an immutable one its file system
// does not show as such (FUSE), which the system lets write; and another user's file that root
// would make its own, without the capability to give it back (CAP_CHOWN) or in a user
// namespace that does not know its owner. `followed` ended at a file.
void RefuseFileNotReplaceable(const qx::spool::PortTarget& followed);

// Refuses, in words (OutputError), another user's FIFO in a shared folder (sticky, and everyone
// may write it, as /tmp) that is not the folder owner's either, which the system's guard of such
// folders keeps from every other user's ">", root's too: its owner's program would read the job.
// It is refused without being opened, which would wake its reader. `followed` ended at a FIFO.
void RefuseOthersFifoInSharedFolder(const qx::spool::PortTarget& followed);

// Refuses, in words (OutputError), a port that names one of the program's descriptors
// (/dev/fd/N, /proc/self/fd/N) that whoever started it did not give it to be written: one not
// open as it started (the program's own, opened since), or one open only to be read, which a
// job would reach only by opening anew what it leads to.
void RefuseDescriptorNotGiven(int descriptor, const std::filesystem::path& given);

// Refuses, in words, a port whose name leads through a link of the system's own (/proc/PID/fd/N,
// /dev/fd/N) to a file that was deleted: a program has it open, but it has no name in any
// folder, and the link's text (its old name, " (deleted)" after it) names no file.
void RefuseDeletedFile(const qx::spool::PortTarget& followed, const std::filesystem::path& given);

} // namespace qx::print

#pragma once
// The temporaries a job makes while it prints (the job file before it is renamed, the render
// buffer's swap files, page pictures before they are renamed): those of this process removed
// when it is interrupted, those of processes no longer running removed at a later start.
#include <filesystem>
#include <functional>
#include <vector>

namespace qx::print {

// The leftovers in the machine root's own folders (the spool's job and temporary folders),
// while no process of the root is running a job.
void SweepLeftovers();

// The leftovers in folders of the person's that the job writes into (the port's, the
// pictures'), each swept only while no job of any machine root writes there, and only the
// user's own files of the names a job gives its temporaries there.
void SweepPersonsFolders(const std::vector<std::filesystem::path>& folders);

// From the first call on, a signal that would end the process (SIGHUP, SIGINT, SIGTERM and
// the like, each only while it still had its default action at the first call, neither
// ignored nor handled; not a fault's) removes the temporaries this process has made and then
// ends it as the signal would. Call before any thread is started.
void RemoveTemporariesWhenInterrupted();

// Runs `tell`, which says the job is whole, so that an interrupt is handled either before it
// (the process ends by the signal, nothing said) or once it has begun (the process ends with
// status 0, its remaining temporaries removed), even while the telling waits on a full pipe.
void TellJobWhole(const std::function<void()>& tell);

// Runs `step`, which puts files in place and tells of them, so that an interrupt is handled
// either before it (the step is not run, and the calling thread waits for the process to
// end) or after it: what it put in place has been told of.
void RunUninterrupted(const std::function<void()>& step);

// Called as the process is about to end on its own: returns at once, unless an interrupt is
// being handled, which then ends the process; an interrupt after this call is ignored.
void EndUnlessInterrupted();

} // namespace qx::print

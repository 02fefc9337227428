#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/spool/job_file.h"
#include "platform/spool/port_target.h"
#include "platform/spool/spool_test_fixture.h"
#include "platform/spool/written_file.h"
#include "platform/win/code_page.h"
#include "platform/win/machine_root.h"
#include "platform/win/owned_descriptor.h"
#include "platform/win/put_in_place.h"
#include "tests/support/creation_mask.h"

namespace qx::spool::test {
namespace {

class JobTest : public SpoolTest {
protected:
    DWORD Start(HANDLE printer, const char16_t* document = u"Printer Services", const char16_t* output = nullptr,
                const char16_t* datatype = u"RAW")
    {
        DOC_INFO_1W doc {const_cast<LPWSTR>(document), const_cast<LPWSTR>(output), const_cast<LPWSTR>(datatype)};
        return StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    }

    // Starts a document whose output file is `port`, in the printer's port's place.
    DWORD StartTo(HANDLE printer, const std::filesystem::path& port)
    {
        return Start(printer, u"Doc", qx::Utf8ToUtf16(port.string()).c_str());
    }

    // What a case of a table makes, gone before the next case begins.
    static void RemoveAll(std::initializer_list<std::filesystem::path> paths)
    {
        for (const std::filesystem::path& path : paths)
            std::filesystem::remove_all(path);
    }

    // Writes all of `bytes`, continuing each write where the last one stopped.
    bool WriteAll(HANDLE printer, std::string_view bytes, int* calls = nullptr)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            if (!WritePrinter(printer, const_cast<char*>(bytes.data() + done), static_cast<DWORD>(bytes.size() - done),
                              &written))
                return false;
            done += written;
            if (calls)
                ++*calls;
        }
        return true;
    }

    bool Job1(HANDLE printer, DWORD id, JOB_INFO_1W& info)
    {
        DWORD needed = 0;
        GetJobW(printer, id, 1, nullptr, 0, &needed);
        buffer_.assign(needed, 0);
        if (!GetJobW(printer, id, 1, buffer_.data(), needed, &needed))
            return false;
        std::memcpy(&info, buffer_.data(), sizeof(info));
        return true;
    }

    std::filesystem::path JobsDirectory() { return qx::MachineDirectory("spool") / "jobs"; }

    std::vector<BYTE> buffer_;
};

TEST_F(JobTest, AJobLandsWholeUnderItsFinalNameOnlyAtItsEnd)
{
    HANDLE printer = Open();
    DWORD id = Start(printer);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(StartPagePrinter(printer));
    ASSERT_TRUE(WriteAll(printer, "\033E\033%-12345X@PJL JOB\r\n"));
    ASSERT_TRUE(WriteAll(printer, std::string(70000, 'x')));
    ASSERT_TRUE(EndPagePrinter(printer));

    auto path = JobFilePath(id);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->parent_path(), JobsDirectory());
    EXPECT_FALSE(std::filesystem::exists(*path));
    std::vector<std::string> during = Entries(JobsDirectory());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_NE(during[0], path->filename().string()) << "the bytes wait under a temporary name";

    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(ReadFile(*path), "\033E\033%-12345X@PJL JOB\r\n" + std::string(70000, 'x'));
    EXPECT_EQ(Entries(JobsDirectory()), std::vector<std::string> {path->filename().string()});
    struct stat info {};
    ASSERT_EQ(stat(path->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    JOB_INFO_1W job;
    ASSERT_TRUE(Job1(printer, id, job));
    EXPECT_EQ(job.Status, JOB_STATUS_PRINTED);
    EXPECT_EQ(job.TotalPages, 1u);
    EXPECT_EQ(std::u16string(job.pDocument), u"Printer Services");
    ClosePrinter(printer);
}

TEST_F(JobTest, PortsNameADirectoryAFileOrADevice)
{
    std::filesystem::path ports = root_.path() / "ports";
    std::filesystem::path directory = ports / "out";
    std::filesystem::create_directories(directory);
    std::filesystem::path file = ports / "printer.prn";
    {
        std::ofstream old(file);
        old << "previous job";
    }
    ASSERT_EQ(AddPrinter(u"Directory", u"QX7", qx::Utf8ToUtf16(directory.string()), PRINTER_ATTRIBUTE_LOCAL),
              ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(u"File", u"QX7", qx::Utf8ToUtf16(file.string()), PRINTER_ATTRIBUTE_LOCAL),
              ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(u"Device", u"QX7", u"/dev/null", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);

    HANDLE toDirectory = Open(u"Directory");
    DWORD id = Start(toDirectory);
    ASSERT_TRUE(WriteAll(toDirectory, "to a directory"));
    ASSERT_TRUE(EndDocPrinter(toDirectory));
    EXPECT_EQ(JobFilePath(id)->parent_path(), directory);
    EXPECT_EQ(ReadFile(*JobFilePath(id)), "to a directory");
    ClosePrinter(toDirectory);

    HANDLE toFile = Open(u"File");
    id = Start(toFile);
    ASSERT_TRUE(WriteAll(toFile, "the new job"));
    EXPECT_EQ(ReadFile(file), "previous job") << "the file changes only when the job is whole";
    ASSERT_TRUE(EndDocPrinter(toFile));
    EXPECT_EQ(*JobFilePath(id), file);
    EXPECT_EQ(ReadFile(file), "the new job");
    EXPECT_EQ(Entries(ports), (std::vector<std::string> {"out", "printer.prn"}));
    ClosePrinter(toFile);

    HANDLE toDevice = Open(u"Device");
    id = Start(toDevice);
    ASSERT_TRUE(WriteAll(toDevice, "into the void"));
    ASSERT_TRUE(EndDocPrinter(toDevice));
    EXPECT_EQ(*JobFilePath(id), std::filesystem::path("/dev/null"));
    ClosePrinter(toDevice);
}

// A new job file in a port's folder, or a new port file, is the person's output: it gets the
// mode their creation mask gives new files, whatever the mask; a port file replaced keeps its
// own. In the spool's own folder a job stays the user's alone, and so does every job while it
// is written, whatever mode it ends with.
TEST_F(JobTest, ANewPortFileGetsTheModeTheCreationMaskGives)
{
    const std::filesystem::path folder = root_.path() / "out";
    const std::filesystem::path existing = root_.path() / "kept.prn";
    std::filesystem::create_directories(folder);
    std::ofstream(existing) << "an earlier job";
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        const qx::test::ScopedCreationMask masked(mask);
        const std::filesystem::path created = root_.path() / ("new" + std::to_string(mask) + ".prn");
        HANDLE printer = Open();
        for (const std::filesystem::path& port : {created, folder, existing, std::filesystem::path()}) {
            const DWORD id = port.empty() ? Start(printer, u"Doc") : StartTo(printer, port);
            ASSERT_NE(id, 0u) << GetLastError();
            ASSERT_TRUE(WriteAll(printer, "the job"));
            const std::filesystem::path writtenIn =
                port.empty() ? JobsDirectory() : port == folder ? folder : port.parent_path();
            int temporaries = 0;
            for (const std::string& name : Entries(writtenIn)) {
                if (!IsJobTemporaryName(name))
                    continue;
                ++temporaries;
                EXPECT_EQ(modeOf(writtenIn / name) & 077, 0u) << name << " is open to others while it is written";
            }
            EXPECT_EQ(temporaries, 1);
            ASSERT_TRUE(EndDocPrinter(printer));
            const std::optional<std::filesystem::path> written = JobFilePath(id);
            ASSERT_TRUE(written);
            const mode_t expected = port == existing ? 0640u : port.empty() ? 0600u : 0666u & ~mask;
            EXPECT_EQ(modeOf(*written), expected) << *written;
        }
        ClosePrinter(printer);
    }
}

// A FIFO takes the job as it is written, like a device: another program reads it there.
TEST_F(JobTest, AFifoPortIsWrittenAsTheJobGoes)
{
    const std::filesystem::path fifo = root_.path() / "job.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(AddPrinter(u"Fifo", u"QX7", qx::Utf8ToUtf16(fifo.string()), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    // The reader is there first, so the spooler's open does not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HANDLE printer = Open(u"Fifo");
    const DWORD id = Start(printer);
    ASSERT_NE(id, 0u) << GetLastError();
    EXPECT_TRUE(WriteAll(printer, "through a pipe"));
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    std::string read(64, '\0');
    const ssize_t got = ::read(reader, read.data(), read.size());
    ::close(reader);
    read.resize(got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_EQ(read, "through a pipe");
    EXPECT_EQ(*JobFilePath(id), fifo);
}

// The file an ended document was written to is handed to its printer once, as written: read
// whatever its mode and wherever its folder has gone since, and removed by its name in its own
// folder only while that name is its own. A device hands over nothing.
TEST_F(JobTest, TheFileWrittenIsHandedOverAsWritten)
{
    const std::filesystem::path ports = root_.path() / "ports";
    const std::filesystem::path folder = ports / "out";
    const std::filesystem::path moved = ports / "moved";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "printer.prn";
    std::ofstream(file) << "previous job";
    // A mode the job keeps, which lets no one read it by its name.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write);
    ASSERT_EQ(AddPrinter(u"File", u"QX7", qx::Utf8ToUtf16(file.string()), PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    ASSERT_EQ(AddPrinter(u"Device", u"QX7", u"/dev/null", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    HANDLE printer = Open(u"File");
    ASSERT_NE(Start(printer), 0u);
    ASSERT_TRUE(WriteAll(printer, "the job"));
    ASSERT_TRUE(EndDocPrinter(printer));
    const std::optional<WrittenFile> written = TakeWrittenFile(printer);
    ASSERT_TRUE(written);
    EXPECT_FALSE(TakeWrittenFile(printer)) << "handed over twice";
    ClosePrinter(printer);
    EXPECT_EQ(written->Path(), file);
    EXPECT_TRUE(written->PathLeadsHere());

    std::filesystem::rename(folder, moved);
    std::filesystem::create_directory_symlink(ports / "elsewhere", folder);
    std::filesystem::create_directories(ports / "elsewhere");
    std::ofstream(file) << "another file";
    EXPECT_FALSE(written->PathLeadsHere());
    std::string read(16, '\0');
    read.resize(static_cast<size_t>(std::max<ssize_t>(::pread(written->Descriptor(), read.data(), read.size(), 0), 0)));
    EXPECT_EQ(read, "the job");

    std::filesystem::rename(moved / "printer.prn", moved / "aside.prn");
    std::ofstream(moved / "printer.prn") << "taken meanwhile";
    EXPECT_FALSE(written->Remove());
    EXPECT_EQ(ReadFile(moved / "printer.prn"), "taken meanwhile");
    std::filesystem::rename(moved / "aside.prn", moved / "printer.prn");
    EXPECT_TRUE(written->Remove());
    EXPECT_EQ(Entries(moved), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(file), "another file");

    HANDLE device = Open(u"Device");
    ASSERT_NE(Start(device), 0u);
    ASSERT_TRUE(WriteAll(device, "into the void"));
    ASSERT_TRUE(EndDocPrinter(device));
    EXPECT_FALSE(TakeWrittenFile(device));
    ClosePrinter(device);
}

// A terminal that shows what it is given on a screen is no printer's port: the job is refused
// before a byte reaches it.
TEST_F(JobTest, APseudoTerminalPortTakesNoJob)
{
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    HANDLE printer = Open();
    EXPECT_EQ(Start(printer, u"Doc", qx::Utf8ToUtf16(::ttyname(terminal)).c_str()), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DEV_TYPE));
    ClosePrinter(printer);
    pollfd ready{controller, POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0) << "bytes reached the terminal";
    ::close(terminal);
    ::close(controller);
}

TEST_F(JobTest, TheOutputFileOfTheDocumentTakesThePlaceOfThePort)
{
    std::filesystem::path output = root_.path() / "document.prn";
    HANDLE printer = Open();
    DWORD id = StartTo(printer, output);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WriteAll(printer, "raw bytes"));
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(ReadFile(output), "raw bytes");

    EXPECT_EQ(Start(printer, u"Doc", u"relative.prn"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    ClosePrinter(printer);
}

// A port's name that can lead to no file is refused as the document starts, before a byte of
// the job is taken, and nothing is made on its way.
TEST_F(JobTest, APortThatCanBeNoFileIsRefusedAtTheStart)
{
    const std::filesystem::path ports = root_.path() / "ports";
    std::filesystem::create_directories(ports);
    std::ofstream(ports / "notes.txt") << "notes";
    const struct {
        const char* what;
        std::filesystem::path port;
    } cases[] = {
        {"a missing folder, named with a closing slash", ports / "new/"},
        {"a file, named with a closing slash", ports / "notes.txt/"},
        {"a name in a missing folder", ports / "missing" / "job.prn"},
    };
    HANDLE printer = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StartTo(printer, c.port), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        EXPECT_EQ(Entries(ports), std::vector<std::string>{"notes.txt"});
    }
    ClosePrinter(printer);
}

// A port that is a link is written to what it names, and the link stays. The file replaced
// keeps its permissions, never its set-id bits.
TEST_F(JobTest, APortThatIsALinkIsWrittenThrough)
{
    const std::filesystem::path target = root_.path() / "program";
    {
        std::ofstream(target) << "a program";
    }
    ASSERT_EQ(::chmod(target.c_str(), 04755), 0);
    const std::filesystem::path link = root_.path() / "printer.prn";
    std::filesystem::create_symlink(target, link);

    HANDLE printer = Open();
    const DWORD id = StartTo(printer, link);
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(WriteAll(printer, "the job"));
    ASSERT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), target);
    EXPECT_EQ(ReadFile(target), "the job");
    struct stat info {};
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

// The system's own links (/proc, /dev/fd) tell no length of what they name: a long name there
// is followed whole.
TEST_F(JobTest, APortThroughALinkOfTheSystemsOwnReachesALongName)
{
    const std::filesystem::path folder = root_.path() / std::string(200, 'f');
    std::filesystem::create_directories(folder);
    const qx::OwnedDescriptor held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(held.Get(), 0);
    HANDLE printer = Open();
    const DWORD id = StartTo(printer, "/dev/fd/" + std::to_string(held.Get()) + "/job.prn");
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(WriteAll(printer, "the job"));
    ASSERT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    EXPECT_EQ(ReadFile(folder / "job.prn"), "the job");
}

// A port file that becomes a link while the job is written gives the job nothing of the file
// the link names, neither its set-id bits nor its group, and takes no job: the place is no
// longer the one judged, and the link stays as it was put.
TEST_F(JobTest, AReplacedFileIsReadItselfNotThroughALink)
{
    const std::filesystem::path port = root_.path() / "printer.prn";
    const std::filesystem::path other = root_.path() / "other";
    {
        std::ofstream(port) << "an earlier job";
        std::ofstream(other) << "someone else's";
    }
    ASSERT_EQ(::chmod(other.c_str(), 02755), 0);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(other.c_str(), 06755), 0);
    }

    HANDLE printer = Open();
    const DWORD id = StartTo(printer, port);
    ASSERT_NE(id, 0u) << GetLastError();
    ASSERT_TRUE(WriteAll(printer, "the job"));
    std::filesystem::remove(port);
    std::filesystem::create_symlink(other, port);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    ClosePrinter(printer);
    EXPECT_EQ(ReadFile(other), "someone else's");
    struct stat info {};
    ASSERT_EQ(::stat(other.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, asRoot ? 06755u : 02755u);
    EXPECT_TRUE(std::filesystem::is_symlink(port));
    for (const std::string& name : Entries(root_.path()))
        EXPECT_FALSE(IsJobTemporaryName(name)) << name;
}

// The job's file is made, renamed and removed in the folder it was begun in, whatever becomes
// of the folder's name meanwhile: renamed, and a link to elsewhere put in its place.
TEST_F(JobTest, AFolderRenamedMidJobKeepsItsJob)
{
    const std::filesystem::path folder = root_.path() / "out";
    const std::filesystem::path moved = root_.path() / "moved";
    const std::filesystem::path elsewhere = root_.path() / "elsewhere";
    const struct {
        const char* what;
        std::filesystem::path port;
        bool ended;
    } cases[] = {
        {"a file, ended", folder / "job.prn", true},
        {"a file, aborted", folder / "job.prn", false},
        {"the folder, ended", folder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({folder, moved, elsewhere});
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(elsewhere);
        HANDLE printer = Open();
        const DWORD id = StartTo(printer, c.port);
        ASSERT_NE(id, 0u) << GetLastError();
        ASSERT_TRUE(WriteAll(printer, "the job"));
        std::filesystem::rename(folder, moved);
        std::filesystem::create_directory_symlink(elsewhere, folder);
        EXPECT_TRUE(c.ended ? EndDocPrinter(printer) : AbortPrinter(printer)) << GetLastError();
        ClosePrinter(printer);
        const std::string name = c.port == folder ? "job" + std::to_string(id) + ".prn" : "job.prn";
        EXPECT_EQ(Entries(moved), c.ended ? std::vector<std::string>{name} : std::vector<std::string>{});
        EXPECT_EQ(ReadFile(moved / name), c.ended ? "the job" : "");
        EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{});
    }
}

// A port's name whose entry is swapped for a link to elsewhere right after the spooler judged
// it: a folder or a FIFO judged is refused, the job never reaching elsewhere; a file's folder
// judged keeps the job, under whatever name it has now.
TEST_F(JobTest, APortSwappedForALinkOnceJudgedReachesNothingElsewhere)
{
    const std::filesystem::path out = root_.path() / "out";
    const std::filesystem::path swap = root_.path() / "swap";
    const std::filesystem::path elsewhere = root_.path() / "elsewhere";
    const struct {
        const char* what;
        std::filesystem::path port;
        bool fifo;
        DWORD refused;
    } cases[] = {
        {"the folder", out, false, ERROR_FILE_INVALID},
        {"a FIFO", out, true, ERROR_FILE_INVALID},
        {"a file in the folder", out / "job.prn", false, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({out, swap, elsewhere});
        std::filesystem::create_directories(elsewhere);
        std::ofstream(elsewhere / "job.prn") << "elsewhere's";
        if (c.fifo)
            ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
        else
            std::filesystem::create_directories(out);
        std::filesystem::create_symlink(c.fifo ? elsewhere / "job.prn" : elsewhere, swap);
        SetPortJudgedHookForTests([&](const std::filesystem::path& judged) {
            if (judged == c.port) {
                EXPECT_EQ(::renameat2(AT_FDCWD, out.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE), 0);
            }
        });
        HANDLE printer = Open();
        const DWORD id = StartTo(printer, c.port);
        SetPortJudgedHookForTests({});
        EXPECT_EQ(id == 0 ? GetLastError() : static_cast<DWORD>(ERROR_SUCCESS), c.refused);
        if (id != 0) {
            EXPECT_TRUE(WriteAll(printer, "the job"));
            EXPECT_TRUE(EndDocPrinter(printer));
        }
        ClosePrinter(printer);
        EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{"job.prn"});
        EXPECT_EQ(ReadFile(elsewhere / "job.prn"), "elsewhere's");
        if (id != 0) {
            EXPECT_EQ(ReadFile(swap / "job.prn"), "the job") << "the job goes into the folder judged";
        }
    }
}

// The place a port's name was judged at by the program that prints, handed to the spooler: the
// job goes there, into the folder held, whatever the name leads to by then; a place changed
// meanwhile, before the job begins or before it takes the file's place, takes no job, and
// nothing is written where a link put there leads.
TEST_F(JobTest, AHandedPortPlaceIsWrittenAsJudgedOrNotAtAll)
{
    const std::filesystem::path out = root_.path() / "out";
    const std::filesystem::path moved = root_.path() / "moved";
    const std::filesystem::path elsewhere = root_.path() / "elsewhere";
    const std::filesystem::path port = out / "job.prn";
    const auto linkInstead = [&] {
        std::filesystem::remove(port);
        std::filesystem::create_symlink(elsewhere / "job.prn", port);
    };
    const auto moveFolder = [&] {
        std::filesystem::rename(out, moved);
        std::filesystem::create_directory_symlink(elsewhere, out);
    };
    const struct {
        const char* what;
        bool existing;
        std::function<void()> change;
        bool atCommit;
        DWORD refused;
    } cases[] = {
        {"the folder moved and a link put in its place", false, moveFolder, false, ERROR_SUCCESS},
        {"the file replaced by a link before the job begins", true, linkInstead, false, ERROR_FILE_INVALID},
        {"the file replaced by a link as the job ends", true, linkInstead, true, ERROR_FILE_INVALID},
        {"a link put where no file was as the job ends", false, linkInstead, true, ERROR_FILE_INVALID},
        {"the folder removed", false, [&] { std::filesystem::remove_all(out); }, false, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({out, moved, elsewhere});
        std::filesystem::create_directories(out);
        std::filesystem::create_directories(elsewhere);
        std::ofstream(elsewhere / "job.prn") << "elsewhere's";
        if (c.existing)
            std::ofstream(port) << "an earlier job";
        PortTarget judged;
        ASSERT_EQ(FollowPortLinks(port, judged), 0);
        HANDLE printer = Open();
        HandJudgedPort(printer, port, std::move(judged));
        if (!c.atCommit)
            c.change();
        const DWORD id = StartTo(printer, port);
        if (c.atCommit) {
            ASSERT_NE(id, 0u) << GetLastError();
            ASSERT_TRUE(WriteAll(printer, "the job"));
            c.change();
        }
        const bool ended = id != 0 && (c.atCommit || WriteAll(printer, "the job")) && EndDocPrinter(printer);
        EXPECT_EQ(ended ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.refused);
        ClosePrinter(printer);
        EXPECT_EQ(ReadFile(elsewhere / "job.prn"), "elsewhere's");
        EXPECT_EQ(Entries(elsewhere), std::vector<std::string>{"job.prn"});
        if (ended) {
            EXPECT_EQ(ReadFile(moved / "job.prn"), "the job") << "the job goes into the folder judged";
        } else if (std::filesystem::exists(out)) {
            EXPECT_EQ(Entries(out), std::vector<std::string>{"job.prn"}) << "no temporary is left";
        }
    }
}

// Where a rename takes no flags and no file is made without a name (NFS, many FUSE mounts), a
// new port file is linked in where no name is: it lands whole, no temporary stays, and a file
// put at its name meanwhile is kept, the job refused. A folder and a file replaced take their
// jobs there as anywhere.
TEST_F(JobTest, APortOnAFileSystemWhoseRenameTakesNoFlagsTakesItsJob)
{
    const std::filesystem::path out = root_.path() / "out";
    const struct {
        const char* what;
        std::filesystem::path port;
        const char* before;
        const char* meanwhile;
        DWORD ended;
    } cases[] = {
        {"a new file", out / "new.prn", nullptr, nullptr, ERROR_SUCCESS},
        {"a file replaced", out / "old.prn", "an earlier job", nullptr, ERROR_SUCCESS},
        {"the folder", out, nullptr, nullptr, ERROR_SUCCESS},
        {"a new file's name taken meanwhile", out / "new.prn", nullptr, "another's", ERROR_FILE_INVALID},
    };
    ActAsFlaglessFileSystemForTests(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({out});
        std::filesystem::create_directories(out);
        if (c.before)
            std::ofstream(c.port) << c.before;
        HANDLE printer = Open();
        const DWORD id = StartTo(printer, c.port);
        ASSERT_NE(id, 0u) << GetLastError();
        ASSERT_TRUE(WriteAll(printer, "the job"));
        if (c.meanwhile)
            std::ofstream(c.port) << c.meanwhile;
        EXPECT_EQ(EndDocPrinter(printer) ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.ended);
        const std::optional<WrittenFile> written = TakeWrittenFile(printer);
        ClosePrinter(printer);
        const std::filesystem::path file = c.port == out ? out / ("job" + std::to_string(id) + ".prn") : c.port;
        EXPECT_EQ(ReadFile(file), c.meanwhile ? c.meanwhile : "the job");
        EXPECT_EQ(Entries(out), std::vector<std::string>{file.filename().string()}) << "no temporary is left";
        EXPECT_EQ(written && written->PathLeadsHere(), !c.meanwhile);
    }
    ActAsFlaglessFileSystemForTests(false);
}

// Where a file system has neither links nor a rename that keeps a file already there, a new
// port file or a job in a folder could take its name only by replacing whatever had it by then:
// such a job is refused as it begins, before a byte is written, or, where the file system
// changed under it, as it ends; it leaves nothing. A file replaced takes its job as anywhere,
// and where links alone are refused (vfat), a rename that keeps what is there places every job.
TEST_F(JobTest, APortOnAFileSystemWithoutLinksTakesNoNewFile)
{
    const std::filesystem::path out = root_.path() / "out";
    struct Answers {
        bool flagless;
        bool linkless;
    };
    constexpr Answers kAsAnywhere{false, false};
    constexpr Answers kNeither{true, true};
    constexpr Answers kNoLinks{false, true};
    const struct {
        const char* what;
        std::filesystem::path port;
        const char* before;
        Answers atStart;
        Answers atEnd;
        DWORD started;
        DWORD ended;
    } cases[] = {
        {"a new file", out / "new.prn", nullptr, kNeither, kNeither, ERROR_CALL_NOT_IMPLEMENTED, 0},
        {"the folder", out, nullptr, kNeither, kNeither, ERROR_CALL_NOT_IMPLEMENTED, 0},
        {"a new file, as it ends", out / "new.prn", nullptr, kAsAnywhere, kNeither, ERROR_SUCCESS,
         ERROR_CALL_NOT_IMPLEMENTED},
        {"the folder, as it ends", out, nullptr, kAsAnywhere, kNeither, ERROR_SUCCESS, ERROR_CALL_NOT_IMPLEMENTED},
        {"a file replaced", out / "old.prn", "an earlier job", kNeither, kNeither, ERROR_SUCCESS, ERROR_SUCCESS},
        {"a new file, links alone refused", out / "new.prn", nullptr, kNoLinks, kNoLinks, ERROR_SUCCESS,
         ERROR_SUCCESS},
        {"the folder, links alone refused", out, nullptr, kNoLinks, kNoLinks, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({out});
        std::filesystem::create_directories(out);
        if (c.before)
            std::ofstream(c.port) << c.before;
        ActAsFlaglessFileSystemForTests(c.atStart.flagless, c.atStart.linkless);
        HANDLE printer = Open();
        const DWORD id = StartTo(printer, c.port);
        EXPECT_EQ(id != 0 ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.started);
        ActAsFlaglessFileSystemForTests(c.atEnd.flagless, c.atEnd.linkless);
        if (id != 0) {
            ASSERT_TRUE(WriteAll(printer, "the job"));
            EXPECT_EQ(EndDocPrinter(printer) ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.ended);
        }
        ActAsFlaglessFileSystemForTests(false);
        ClosePrinter(printer);
        const bool placed = id != 0 && c.ended == ERROR_SUCCESS;
        const std::string name = c.port == out ? "job" + std::to_string(id) + ".prn" : c.port.filename().string();
        EXPECT_EQ(Entries(out), placed || c.before ? std::vector<std::string>{name} : std::vector<std::string>{});
        if (placed) {
            EXPECT_EQ(ReadFile(out / name), "the job");
        }
    }
}

// Two jobs to one port file at once, never both taking it: of an existing file, the second is
// refused as it begins (the first holds the file until its own takes the place); of a new one,
// the one that ends second is refused. No temporary stays.
TEST_F(JobTest, OfTwoJobsToOnePortFileOneIsRefused)
{
    const std::filesystem::path out = root_.path() / "out";
    const std::filesystem::path port = out / "two.prn";
    const struct {
        const char* what;
        bool existing;
        bool secondEndsFirst;
        const char* holds;
    } cases[] = {
        {"an existing file", true, false, "the first job"},
        {"a new file", false, false, "the first job"},
        {"a new file, the second ending first", false, true, "the second job"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAll({out});
        std::filesystem::create_directories(out);
        if (c.existing)
            std::ofstream(port) << "an earlier job";
        HANDLE first = Open();
        HANDLE second = Open();
        ASSERT_NE(StartTo(first, port), 0u) << GetLastError();
        ASSERT_TRUE(WriteAll(first, "the first job"));
        const DWORD secondId = StartTo(second, port);
        if (c.existing) {
            EXPECT_EQ(secondId, 0u);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            ASSERT_NE(secondId, 0u) << GetLastError();
            ASSERT_TRUE(WriteAll(second, "the second job"));
        }
        std::vector<HANDLE> ending{first, second};
        if (c.secondEndsFirst)
            std::swap(ending[0], ending[1]);
        EXPECT_TRUE(EndDocPrinter(ending[0])) << GetLastError();
        if (secondId != 0) {
            EXPECT_FALSE(EndDocPrinter(ending[1]));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
        }
        ClosePrinter(second);
        ClosePrinter(first);
        EXPECT_EQ(ReadFile(port), c.holds);
        EXPECT_EQ(Entries(out), std::vector<std::string>{"two.prn"});
    }
}

// Two jobs to one FIFO or device at once: the second is refused as it begins, before it
// writes a byte, so the reader gets the first job alone, and the port takes a job again once
// the first is done. /dev/urandom stands for a serial line, which takes bytes from any number
// of writers; /dev/null, which keeps none, takes both.
TEST_F(JobTest, OfTwoJobsToOneFifoOrDeviceTheSecondIsRefused)
{
    const std::filesystem::path fifo = root_.path() / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path port;
        DWORD second;
    } cases[] = {
        {fifo, ERROR_SHARING_VIOLATION},
        {"/dev/urandom", ERROR_SHARING_VIOLATION},
        {"/dev/null", ERROR_SUCCESS},
    };
    // The reader is there first, so neither job waits for one.
    const qx::OwnedDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(reader.Get(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        HANDLE first = Open();
        HANDLE second = Open();
        ASSERT_NE(StartTo(first, c.port), 0u) << GetLastError();
        ASSERT_TRUE(WriteAll(first, "the first job"));
        const DWORD secondId = StartTo(second, c.port);
        EXPECT_EQ(secondId != 0 ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError(), c.second);
        if (secondId != 0) {
            EXPECT_TRUE(WriteAll(second, "the second job"));
            EXPECT_TRUE(EndDocPrinter(second));
        }
        EXPECT_TRUE(EndDocPrinter(first)) << GetLastError();
        ClosePrinter(second);
        HANDLE next = Open();
        ASSERT_NE(StartTo(next, c.port), 0u) << "the port is still held: " << GetLastError();
        ASSERT_TRUE(WriteAll(next, ", then the next"));
        EXPECT_TRUE(EndDocPrinter(next));
        ClosePrinter(next);
        ClosePrinter(first);
        if (c.port != fifo)
            continue;
        std::string read(64, '\0');
        const ssize_t got = ::read(reader.Get(), read.data(), read.size());
        read.resize(got > 0 ? static_cast<size_t>(got) : 0);
        EXPECT_EQ(read, "the first job, then the next");
    }
}

TEST_F(JobTest, PartialWritesAreReportedAndContinued)
{
    SetWriteBehaviourForTests({.maxBytesPerCall = 5});
    HANDLE printer = Open();
    DWORD id = Start(printer);
    DWORD written = 0;
    char data[] = "0123456789AB";
    ASSERT_TRUE(WritePrinter(printer, data, 12, &written));
    EXPECT_EQ(written, 5u);
    int calls = 0;
    ASSERT_TRUE(WriteAll(printer, std::string_view(data + 5, 7), &calls));
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(EndDocPrinter(printer));
    EXPECT_EQ(ReadFile(*JobFilePath(id)), "0123456789AB");
    ClosePrinter(printer);
}

TEST_F(JobTest, AnInjectedFailureFailsThatCallAndAbortLeavesNothing)
{
    SetWriteBehaviourForTests({.failCall = 2, .failError = ERROR_WRITE_FAULT});
    HANDLE printer = Open();
    DWORD id = Start(printer);
    DWORD written = 99;
    char data[] = "abc";
    ASSERT_TRUE(WritePrinter(printer, data, 3, &written));
    EXPECT_FALSE(WritePrinter(printer, data, 3, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_TRUE(WritePrinter(printer, data, 3, &written));

    ASSERT_TRUE(AbortPrinter(printer));
    EXPECT_TRUE(Entries(JobsDirectory()).empty());
    EXPECT_EQ(JobFilePath(id), std::nullopt);
    JOB_INFO_1W job;
    EXPECT_FALSE(Job1(printer, id, job));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AbortPrinter(printer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    ClosePrinter(printer);
}

TEST_F(JobTest, ClosingWithAnOpenDocumentDropsTheJob)
{
    HANDLE printer = Open();
    DWORD id = Start(printer);
    ASSERT_TRUE(WriteAll(printer, "half a job"));
    ASSERT_TRUE(ClosePrinter(printer));
    EXPECT_TRUE(Entries(JobsDirectory()).empty());
    EXPECT_EQ(JobFilePath(id), std::nullopt);
}

struct Mark {
    const char* label;
    DWORD status;
};

TEST_F(JobTest, ADeletedJobShowsItsStatusAndTakesNoMoreBytes)
{
    for (const Mark& mark : {Mark {"deleting", JOB_STATUS_DELETING}, Mark {"deleted", JOB_STATUS_DELETED}}) {
        SCOPED_TRACE(mark.label);
        SetWriteBehaviourForTests({.markCall = 2, .markStatus = mark.status});
        HANDLE printer = Open();
        DWORD id = Start(printer);
        ASSERT_TRUE(WriteAll(printer, "first"));
        DWORD written = 0;
        char data[] = "second";
        EXPECT_FALSE(WritePrinter(printer, data, 6, &written));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));

        // As the back end does at the end of a job: another handle, by name.
        HANDLE observer = Open(kPrinter, PRINTER_READ);
        JOB_INFO_1W job;
        ASSERT_TRUE(Job1(observer, id, job));
        EXPECT_EQ(job.Status & mark.status, mark.status);
        ClosePrinter(observer);

        ASSERT_TRUE(EndDocPrinter(printer));
        EXPECT_TRUE(Entries(JobsDirectory()).empty()) << "a deleted job never lands";
        ClosePrinter(printer);
    }
}

TEST_F(JobTest, Level2DescribesTheJob)
{
    HANDLE printer = Open();
    DWORD id = Start(printer, nullptr);
    ASSERT_TRUE(StartPagePrinter(printer));
    ASSERT_TRUE(WriteAll(printer, std::string(1234, 'p')));
    ASSERT_TRUE(EndDocPrinter(printer));

    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(printer, id, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetJobW(printer, id, 2, buffer.data(), needed, &needed));
    JOB_INFO_2W job;
    std::memcpy(&job, buffer.data(), sizeof(job));
    EXPECT_EQ(job.JobId, id);
    EXPECT_EQ(std::u16string(job.pPrinterName), kPrinter);
    EXPECT_EQ(std::u16string(job.pMachineName).substr(0, 2), u"\\\\");
    EXPECT_GT(std::u16string(job.pMachineName).size(), 2u);
    EXPECT_EQ(std::u16string(job.pDriverName), u"QX7");
    EXPECT_EQ(std::u16string(job.pDatatype), u"RAW");
    EXPECT_EQ(job.pDocument, nullptr);
    EXPECT_EQ(job.Size, 1234u);
    EXPECT_EQ(job.TotalPages, 1u);
    EXPECT_GE(job.Submitted.wYear, 2024);

    ASSERT_EQ(AddPrinter(u"Other", u"QX7", u"LPT2:", PRINTER_ATTRIBUTE_LOCAL), ERROR_SUCCESS);
    HANDLE other = Open(u"Other");
    EXPECT_FALSE(GetJobW(other, id, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ClosePrinter(other);
    ClosePrinter(printer);
}

TEST_F(JobTest, CallsOutOfOrderOrWithForeignDataTypesFail)
{
    HANDLE printer = Open();
    DWORD written = 0;
    char data[] = "x";
    EXPECT_FALSE(WritePrinter(printer, data, 1, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    EXPECT_FALSE(StartPagePrinter(printer));
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(Start(printer, u"Doc", nullptr, u"NT EMF 1.008"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));

    ASSERT_NE(Start(printer, u"Doc", nullptr, nullptr), 0u);
    EXPECT_EQ(Start(printer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    EXPECT_FALSE(WritePrinter(printer, data, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(AbortPrinter(printer));
    ClosePrinter(printer);
}

} // namespace
} // namespace qx::spool::test

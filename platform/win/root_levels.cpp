#include "platform/win/root_levels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/win/folder_writers.h"
#include "platform/win/link_text.h"
#include "platform/win/owned_descriptor.h"
#include "platform/win/user_name.h"

namespace qx {
namespace {

// As many links as the system itself follows in one name: more are taken for a loop.
constexpr int kLinkLimit = 40;

std::string ErrorName(int error)
{
    const char* name = ::strerrorname_np(error);
    return name != nullptr ? name : "error " + std::to_string(error);
}

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// Why a level could not be made, in words rather than the system's text.
std::string WhyNotMade(int error, const std::filesystem::path& level)
{
    const std::string parent = Quoted(level.parent_path());
    std::error_code ignored;
    switch (error) {
    case ENOENT:
        // A folder of the system's own (/proc, /sys) makes its entries itself and answers a
        // new name as one it does not have.
        if (std::filesystem::is_directory(level.parent_path(), ignored))
            return "the system makes all that is in " + parent + ", and it takes no new folders";
        return parent + " is a link that leads to no folder";
    case EACCES:
    case EPERM:
        return "you are not allowed to make folders in " + parent;
    case ENOTDIR:
        return parent + " is a file, not a folder";
    case EROFS:
        return "its disk may only be read";
    case ENOSPC:
        return "no space is left on its disk";
    case EDQUOT:
        return "your share of its disk is used up";
    case ELOOP:
        return "its name leads into a loop of symbolic links";
    case ENAMETOOLONG:
        return "its name is longer than the system takes";
    default:
        return "the system would not let it be made (" + ErrorName(error) + ")";
    }
}

// Makes the entry `name` of the held folder (or, with AT_FDCWD, the path) a directory 0700,
// whatever the umask, when it is missing.
bool MakeDirectoryIn(int folder, const std::string& name)
{
    if (::mkdirat(folder, name.c_str(), 0700) == 0)
        return ::fchmodat(folder, name.c_str(), 0700, 0) == 0;
    return errno == EEXIST;
}

// Whether the files of this user may be kept under what `info` shows: this user's, or root's,
// who may do anything anyway.
bool OfThisUserOrRoot(const struct stat& info)
{
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

// What keeps a folder from holding the files: what it is, whose it is, who may write in it.
enum class FolderFlaw { None, NotADirectory, AnotherUsers, OthersWrite, Unread };

struct Flaw {
    FolderFlaw flaw = FolderFlaw::None;
    int error = 0; // why, for Unread
};

// `held`: a descriptor of the folder `info` shows.
Flaw FlawOf(int held, const struct stat& info)
{
    if (!S_ISDIR(info.st_mode))
        return {FolderFlaw::NotADirectory};
    if (!OfThisUserOrRoot(info))
        return {FolderFlaw::AnotherUsers};
    switch (OtherWritersOf(held, info)) {
    case OtherWriters::Some: return {FolderFlaw::OthersWrite};
    case OtherWriters::Unknown: return {FolderFlaw::Unread, errno};
    case OtherWriters::None: break;
    }
    return {};
}

// Why a level that is no link may not hold the files. Empty when it may.
std::string UnsafeDirectory(int held, const struct stat& info)
{
    const Flaw found = FlawOf(held, info);
    switch (found.flaw) {
    case FolderFlaw::NotADirectory: return "is not a directory";
    case FolderFlaw::AnotherUsers: return "belongs to another user";
    case FolderFlaw::OthersWrite: return "may be written in by other users";
    case FolderFlaw::Unread: return "cannot be looked at (" + ErrorName(found.error) + ")";
    case FolderFlaw::None: break;
    }
    return {};
}

// Why a link is not one to follow: another user than this one or root could have chosen where
// it leads, having put it there or being able to put another in its place. Empty when it is
// this user's or root's, in a folder (`held`, which `folder` shows) no other user may write in.
std::string UnsafeLink(const struct stat& link, int held, const struct stat& folder)
{
    if (!OfThisUserOrRoot(link))
        return "is a symbolic link of another user, " + UserInWords(link.st_uid);
    switch (OtherWritersOf(held, folder)) {
    case OtherWriters::Some: return "is a symbolic link in a folder other users may write in";
    case OtherWriters::Unknown:
        return "is a symbolic link in a folder that cannot be looked at (" + ErrorName(errno) + ")";
    case OtherWriters::None: break;
    }
    return {};
}

// Why what a link leads to may not hold the files. Empty when it may.
std::string UnsafeTarget(int held, const struct stat& info)
{
    const Flaw found = FlawOf(held, info);
    switch (found.flaw) {
    case FolderFlaw::NotADirectory: return "is a symbolic link to what is not a directory";
    case FolderFlaw::AnotherUsers: return "is a symbolic link to a directory of another user";
    case FolderFlaw::OthersWrite: return "is a symbolic link to a directory other users may write in";
    case FolderFlaw::Unread:
        return "is a symbolic link to a directory that cannot be looked at (" + ErrorName(found.error) + ")";
    case FolderFlaw::None: break;
    }
    return {};
}

std::string LeadsToNothing(int error)
{
    return "is a symbolic link that leads to nothing (" + ErrorName(error) + ")";
}

// What is reached on the way: held, what it was when reached, and its name as a person would
// give it (for the words of a refusal).
struct Reached {
    OwnedDescriptor held;
    struct stat info {};
    std::filesystem::path name;
};

// Reaches the entry `entry` of the held folder, never through a link: 0, or the error number.
int Reach(int folder, const std::string& entry, std::filesystem::path name, Reached& reached)
{
    OwnedDescriptor held(::openat(folder, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (held.Get() < 0 || ::fstat(held.Get(), &info) != 0)
        return errno;
    reached = Reached{std::move(held), info, std::move(name)};
    return 0;
}

// The folder a name's ".." leads to, named for a person.
std::filesystem::path Up(const std::filesystem::path& name)
{
    if (!name.has_filename() || name.filename() == "..")
        return name.has_root_directory() ? name : name / "..";
    return name.parent_path();
}

// The walk from a level that is a link to the directory it leads to: what the link names is
// walked a part at a time from the folder held, and each link met in it is judged as the level's
// own, and followed so, before where it leads is walked on from.
class LinkWalk {
public:
    // `at`: the folder the level is in, held; it holds where the level leads once Run succeeds.
    explicit LinkWalk(Reached& at) : at_(at) {}

    // Why the level `link` may not be used; empty when it may.
    std::string Run(const Reached& link)
    {
        if (std::string reason = Enter(link, true); !reason.empty())
            return reason;
        while (!steps_.empty()) {
            const Step step = std::move(steps_.front());
            steps_.pop_front();
            if (std::string reason = step.linkEnds ? Judged(*step.linkEnds, step.level) : Walked(step.part);
                !reason.empty())
                return reason;
        }
        return {};
    }

private:
    // A part of a link's text still to walk, or the end of a link's text, where what the link
    // led to is judged.
    struct Step {
        std::string part;
        std::optional<std::filesystem::path> linkEnds;
        bool level = false;
    };

    // Words on a link met on the way, said of the level.
    static std::string Said(const std::filesystem::path& link, bool level, const std::string& reason)
    {
        return level ? reason : "is a symbolic link that leads through " + Quoted(link) + ", which " + reason;
    }

    // Judges a link in the held folder, and puts the parts it names before the steps still to
    // walk, followed by the step that judges where it led.
    std::string Enter(const Reached& link, bool level)
    {
        if (std::string reason = UnsafeLink(link.info, at_.held.Get(), at_.info); !reason.empty())
            return Said(link.name, level, reason);
        if (++links_ > kLinkLimit)
            return "is a symbolic link that leads into a loop of symbolic links";
        std::string text;
        if (const int error = ReadLink(link.held.Get(), text); error != 0)
            return LeadsToNothing(error);
        if (text.empty())
            return LeadsToNothing(ENOENT);
        const std::filesystem::path named(text);
        if (named.is_absolute()) {
            Reached root{OwnedDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}, "/"};
            if (root.held.Get() < 0 || ::fstat(root.held.Get(), &root.info) != 0)
                return LeadsToNothing(errno);
            at_ = std::move(root);
        }
        steps_.push_front(Step{{}, link.name, level});
        std::vector<std::string> parts;
        for (const std::filesystem::path& part : named.relative_path())
            parts.push_back(part.string());
        for (auto part = parts.rbegin(); part != parts.rend(); ++part)
            steps_.push_front(Step{*part, std::nullopt, false});
        return {};
    }

    // Walks on to the entry `part` of the held folder, or into the link it is.
    std::string Walked(const std::string& part)
    {
        if (part.empty() || part == ".")
            return {};
        if (!S_ISDIR(at_.info.st_mode))
            return LeadsToNothing(ENOTDIR);
        Reached next;
        if (const int error = Reach(at_.held.Get(), part, part == ".." ? Up(at_.name) : at_.name / part, next);
            error != 0)
            return LeadsToNothing(error);
        if (S_ISLNK(next.info.st_mode))
            return Enter(next, false);
        at_ = std::move(next);
        return {};
    }

    // Judges where the link `link` led: the folder held now.
    std::string Judged(const std::filesystem::path& link, bool level) const
    {
        if (std::string reason = UnsafeTarget(at_.held.Get(), at_.info); !reason.empty())
            return Said(link, level, reason);
        return {};
    }

    Reached& at_;
    std::deque<Step> steps_;
    int links_ = 0;
};

} // namespace

std::optional<LevelRefusal> RefusedLevel(const std::filesystem::path& base, const std::filesystem::path& below,
                                         bool make)
{
    std::filesystem::path at;
    if (make)
        for (const std::filesystem::path& part : base)
            if (!MakeDirectoryIn(AT_FDCWD, (at /= part).string()))
                return LevelRefusal{at, "cannot be made: " + WhyNotMade(errno, at)};
    // The base is the environment's: its name is followed as the system follows it.
    Reached folder{OwnedDescriptor(::open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), {},
                   base};
    if (folder.held.Get() < 0 || ::fstat(folder.held.Get(), &folder.info) != 0)
        return LevelRefusal{base, "cannot be looked at (" + ErrorName(errno) + ")"};
    for (const std::filesystem::path& part : below) {
        const std::string entry = part.string();
        const std::filesystem::path level = folder.name / part;
        if (make && !MakeDirectoryIn(folder.held.Get(), entry))
            return LevelRefusal{level, "cannot be made: " + WhyNotMade(errno, level)};
        Reached reached;
        if (const int error = Reach(folder.held.Get(), entry, level, reached); error != 0)
            return LevelRefusal{level, "cannot be looked at (" + ErrorName(error) + ")"};
        if (S_ISLNK(reached.info.st_mode)) {
            if (std::string reason = LinkWalk(folder).Run(reached); !reason.empty())
                return LevelRefusal{level, std::move(reason)};
            folder.name = level;
            continue;
        }
        if (std::string reason = UnsafeDirectory(reached.held.Get(), reached.info); !reason.empty())
            return LevelRefusal{level, std::move(reason)};
        folder = std::move(reached);
    }
    // The callers use the name: it must lead where the walk did, nothing on its way changed since.
    const std::filesystem::path whole = base / below;
    struct stat named {};
    if (::stat(whole.c_str(), &named) != 0)
        return LevelRefusal{whole, "cannot be looked at (" + ErrorName(errno) + ")"};
    if (named.st_dev != folder.info.st_dev || named.st_ino != folder.info.st_ino)
        return LevelRefusal{whole, "no longer leads where it did when checked: a link or folder on its way was "
                                   "changed meanwhile"};
    return std::nullopt;
}

} // namespace qx

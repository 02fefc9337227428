#include "tests/e2e/user_namespaces.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qx::e2e {
namespace {

// Made by the command's shell, which writes the new namespace's maps once it is made: the
// namespace waits for them on one FIFO, having said on another that it is there. Whichever way
// it ends, the FIFOs' folder goes; where no namespace can be made, it is never waited for.
constexpr char kContainersMap[] = R"(unshare -U true && d=$(mktemp -d) || exit 125
mkfifo "$d/made" "$d/mapped" || { rm -r "$d"; exit 125; }
unshare -U sh -c 'echo >"$1/made"; read -r _ <"$1/mapped"; rm -r "$1"; shift; exec "$@"' sh "$d" "$@" &
inside=$!
read -r _ <"$d/made"
map='0 0 1
1 100000 65536'
echo "$map" >/proc/$inside/uid_map && echo "$map" >/proc/$inside/gid_map || { kill $inside; wait $inside; rm -r "$d"; exit 125; }
echo >"$d/mapped"
wait $inside)";

// Whether `true` runs so, its words unseen.
bool Runs(std::vector<std::string> start)
{
    start.emplace_back("true");
    std::vector<char*> argv;
    for (std::string& word : start)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::vector<UserNamespace> UserNamespacesHere()
{
    const UserNamespace made[] = {
        {"unshare -r's namespace, which maps root alone", {"unshare", "-r"}},
        {"a rootless container's namespace, which maps the overflow id", {"/bin/sh", "-c", kContainersMap, "sh"}},
    };
    std::vector<UserNamespace> here;
    for (const UserNamespace& space : made)
        if ((space.start.front() == "unshare" || ::geteuid() == 0) && Runs(space.start))
            here.push_back(space);
    return here;
}

} // namespace qx::e2e

#pragma once
// The user namespaces the tests run a program in, as a rootless container runs it, sharing the
// test's folders.
#include <string>
#include <vector>

namespace qx::e2e {

struct UserNamespace {
    std::string what;
    // The words that start a command in it, as root there; the command's words follow.
    std::vector<std::string> start;
};

// The namespaces that may be made here: `unshare -r`'s, which maps root to the test's user and
// no other id; and, where the test runs as root (which may write any map, with no newuidmap to
// ask), a rootless container's, which maps root to the test's user and the ids 1 to 65536 to
// 100000 on, and so holds the overflow id that every id it cannot map shows as. None where no
// user namespace may be made.
std::vector<UserNamespace> UserNamespacesHere();

} // namespace qx::e2e

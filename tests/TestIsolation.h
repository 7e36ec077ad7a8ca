#pragma once
// Child processes for the file-system cases: a test forks, and the child takes on what the
// case needs (mounts of its own, another user, lower limits) without touching the test
// program or the machine. What the child finds comes back as text.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "TestTools.h"

namespace quendal::test {

// The exit code a child gives when it cannot take on what the case needs.
inline constexpr int CannotIsolate = 77;

struct TChildResult {
  int Code = -1;      // the exit code; minus the signal number when a signal ended it
  std::string Out;    // what the child wrote to its Out
};

// Runs Body in a forked child, which ends with Body's result as exit code. With Seconds, a
// child that has not ended by then is ended by SIGALRM, so a case that blocks fails instead of
// hanging the test.
inline TChildResult RunInChild(const std::function<int(std::string& Out)>& Body, unsigned Seconds = 0) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return {};
  const pid_t Pid = ::fork();
  if (Pid < 0) return {};
  if (Pid == 0) {
    ::close(Pipe[0]);
    if (Seconds > 0) ::alarm(Seconds);
    std::string Out;
    int Code = 1;
    try {
      Code = Body(Out);
    } catch (const std::exception& E) {
      Out += std::string("exception: ") + E.what();
    }
    for (std::size_t Done = 0; Done < Out.size();) {
      const ssize_t N = ::write(Pipe[1], Out.data() + Done, Out.size() - Done);
      if (N <= 0) break;
      Done += std::size_t(N);
    }
    std::_Exit(Code);
  }
  ::close(Pipe[1]);
  TChildResult R;
  char Buf[4096];
  for (ssize_t N; (N = ::read(Pipe[0], Buf, sizeof Buf)) > 0;) R.Out.append(Buf, std::size_t(N));
  ::close(Pipe[0]);
  int St = 0;
  ::waitpid(Pid, &St, 0);
  R.Code = WIFEXITED(St) ? WEXITSTATUS(St) : WIFSIGNALED(St) ? -WTERMSIG(St) : -1;
  return R;
}

// In a child: gives up root for the user "nobody", after handing it Tree, so that the access
// rights of files count as they do for every user. An ordinary user is left as it is.
inline bool BecomeUnprivileged(const std::filesystem::path& Tree) {
  if (::geteuid() != 0) return true;
  const uid_t Nobody = 65534;
  if (::chown(Tree.c_str(), Nobody, Nobody) != 0) return false;
  for (const auto& E : std::filesystem::recursive_directory_iterator(Tree))
    if (::lchown(E.path().c_str(), Nobody, Nobody) != 0) return false;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
         ::setresuid(Nobody, Nobody, Nobody) == 0;
}

// In a child: mounts of its own, which vanish with it. An ordinary user gets them in a user
// namespace of its own, where it counts as root.
inline bool OwnMounts() {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t Uid = ::geteuid();
    const gid_t Gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << Uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << Gid << " 1";
  }
  return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// In a child with mounts of its own: Dir becomes read-only.
inline bool MountReadOnly(const std::filesystem::path& Dir) {
  return ::mount(Dir.c_str(), Dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, Dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// In a child with mounts of its own: Dir becomes an empty file system of Bytes.
inline bool MountSmall(const std::filesystem::path& Dir, std::size_t Bytes) {
  const std::string Size = "size=" + std::to_string(Bytes);
  return ::mount("tmpfs", Dir.c_str(), "tmpfs", 0, Size.c_str()) == 0;
}

} // namespace quendal::test

// Stops a test whose child could not take on what the case needs: in CI as a failure,
// elsewhere as a skip that says why.
#define REQUIRE_ISOLATED(Result)                                                                 \
  do {                                                                                           \
    if ((Result).Code == quendal::test::CannotIsolate) {                                         \
      if (quendal::test::InCI()) FAIL() << "cannot isolate in CI: " << (Result).Out;             \
      GTEST_SKIP() << "cannot isolate: " << (Result).Out;                                        \
    }                                                                                            \
  } while (0)

/*
 * Runs the full-transfer functions against real descriptors: a pipe that delivers in pieces, fills
 * up, reaches its end or is broken off by signals, a temporary file for the positioned forms, and
 * descriptors that fail. The fixture owns the pipe and the SIGUSR1 disposition. A helper thread
 * signals the test's own thread while that one sits in the call under test, then plays the other
 * end of the pipe. A result carries the bytes moved in `done` and an errno value in `error`, zero
 * when nothing failed.
 */
#include "platform/raw_io.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace lumora {
namespace {

// Empty, yet needed: an ignored signal would not interrupt the blocked call, and the default
// action would end the process.
extern "C" void IgnoreSignal(int) {}

// A pipe, and a handler for SIGUSR1 installed without SA_RESTART, so that
// the signal breaks a blocked read or write off with EINTR.
class RawIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous_), 0);
  }
  void TearDown() override {
    ::sigaction(SIGUSR1, &previous_, nullptr);
    for (int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }
  // Interrupts this thread a few times, then runs `then`.
  template <typename Then>
  std::thread InterruptThen(Then then) {
    // Taken on the calling thread; inside the lambda pthread_self() would name the helper.
    const pthread_t self = pthread_self();
    return std::thread([self, then] {
      for (int i = 0; i < 3; ++i) {
        // Gives the caller time to block in its read or write before the signal comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pthread_kill(self, SIGUSR1);
      }
      then();
    });
  }

  int pipe_[2] = {-1, -1};
  struct sigaction previous_ {};
};

TEST_F(RawIoTest, ReadFullyGathersShortReadsAcrossInterruptions) {
  const int writeEnd = pipe_[1];
  std::thread writer = InterruptThen([writeEnd] {
    // Three pieces, each a short read for the reader.
    for (const char* piece : {"ab", "cde", "f"}) {
      (void)::write(writeEnd, piece, std::char_traits<char>::length(piece));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  char area[6] = {};
  const Transfer t = ReadFully(pipe_[0], area, sizeof area);
  // Joined before the ASSERT, since leaving the test with a joinable thread would call
  // std::terminate.
  writer.join();
  EXPECT_EQ(t.error, 0);
  ASSERT_EQ(t.done, sizeof area);
  EXPECT_EQ(std::string(area, sizeof area), "abcdef");
}

TEST_F(RawIoTest, ReadFullyStopsAtTheEndWithoutAnError) {
  ASSERT_EQ(::write(pipe_[1], "xyz", 3), 3);
  ::close(pipe_[1]);
  // Keeps TearDown from closing the same number twice.
  pipe_[1] = -1;
  char area[8] = {};
  const Transfer t = ReadFully(pipe_[0], area, sizeof area);
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.done, 3u);
}

TEST_F(RawIoTest, WriteFullyContinuesPastAFullPipeAndInterruptions) {
  // More than a pipe holds: the write blocks, is interrupted, and goes on
  // while the reader drains the pipe.
  const std::string text(256 * 1024, 'q');
  std::string read;
  const int readEnd = pipe_[0];
  std::thread reader = InterruptThen([readEnd, &read, size = text.size()] {
    char piece[4096];
    while (read.size() < size) {
      const ssize_t n = ::read(readEnd, piece, sizeof piece);
      if (n <= 0) break;
      read.append(piece, static_cast<std::size_t>(n));
    }
  });
  const Transfer t = WriteFully(pipe_[1], text.data(), text.size());
  reader.join();
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(t.done, text.size());
  EXPECT_EQ(read, text);
}

TEST(RawIo, PositionedTransfersLeaveTheFileOffsetAlone) {
  char name[] = "/tmp/raw_io_testXXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  EXPECT_EQ(WriteFullyAt(fd, 4, "tail", 4).error, 0);
  EXPECT_EQ(WriteFullyAt(fd, 0, "head", 4).error, 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  char area[8] = {};
  // The file holds "headtail", so only six bytes follow offset 2 and the read ends short of eight.
  const Transfer t = ReadFullyAt(fd, 2, area, sizeof area);
  EXPECT_EQ(t.error, 0);
  EXPECT_EQ(std::string(area, t.done), "adtail");
  ::close(fd);
}

TEST(RawIo, FailuresCarryTheirErrno) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full on this machine";
  // Linux's /dev/full answers a write with ENOSPC.
  const Transfer t = WriteFully(full, "x", 1);
  EXPECT_EQ(t.error, ENOSPC);
  EXPECT_EQ(t.done, 0u);
  ::close(full);
  EXPECT_EQ(ReadFully(-1, nullptr, 1).error, EBADF);
}

}  // namespace
}  // namespace lumora

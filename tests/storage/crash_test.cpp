// A writer killed at random moments: after every kill the store opens, passes its integrity
// check, and holds every document whose write had returned success, each with its operation,
// and no document without its operation or operation without its document.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <set>

#include "killed_register.h"
#include "storage/document_store.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using CrashTest = StoreTest;

LocalDocument numbered_document(std::int64_t n) {
  LocalDocument d;
  d.client_uuid = "crash-" + std::to_string(n);
  d.business_id = 12;
  d.device_id = "3f2a91c0-1111";
  d.user_id = 5;
  d.kind = n % 3 == 0   ? DocumentKind::order
           : n % 3 == 1 ? DocumentKind::invoice
                        : DocumentKind::expense;
  d.local_number = "N-" + std::to_string(n);
  d.payload = R"({"n":)" + std::to_string(n) + R"(,"pad":")" + std::string(200, 'x') + "\"}";
  d.total = n;
  d.local_date = "2025-03-01";
  d.created_at = "2025-03-01T10:00:00Z";
  return d;
}

// The child: opens its own store on the files of `temp` (its copy after the fork) and writes
// documents from `first` on, reporting each number through the pipe once its transaction has
// returned. Never returns, and leaves the folder to the parent.
[[noreturn]] void run_writer(test_support::TempStore& temp, std::int64_t first, int report_fd) {
  auto store = temp.open();
  if (!store) _exit(3);
  for (std::int64_t n = first;; ++n) {
    if (!insert_document_with_outbox(**store, numbered_document(n))) _exit(4);
    if (write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(5);
  }
}

bool read_report(int fd, std::int64_t& n) {
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&n);
  while (got < sizeof n) {
    const ssize_t r = read(fd, bytes + got, sizeof n - got);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

TEST_F(CrashTest, KilledWriterLosesNothingItReported) {
  (void)store();  // make the key file and schema once
  store_.reset();
  std::mt19937 rng(std::random_device{}());
  std::set<std::int64_t> confirmed;
  std::int64_t next = 0;

  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Child child = start_child([&](int to_test) { run_writer(*temp_, next, to_test); });
    ASSERT_GE(child.pid, 0);
    const int wanted = 1 + static_cast<int>(rng() % 60);
    std::int64_t n = 0;
    for (int i = 0; i < wanted && read_report(child.from_child, n); ++i) confirmed.insert(n);
    // Let the writer run on into its next transaction for a random moment, then kill it.
    usleep(static_cast<useconds_t>(rng() % 3000));
    kill(child.pid, SIGKILL);
    // Reports written before the kill still count.
    while (read_report(child.from_child, n)) confirmed.insert(n);
    ASSERT_TRUE(ended_by_signal(child)) << "the writer";

    Storage& s = store();
    EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
    for (const std::int64_t c : confirmed) {
      const std::string uuid = "'crash-" + std::to_string(c) + "'";
      ASSERT_EQ(count("SELECT COUNT(*) FROM local_documents WHERE client_uuid = " + uuid), 1)
          << uuid;
      ASSERT_EQ(count("SELECT COUNT(*) FROM outbox WHERE client_uuid = " + uuid), 1) << uuid;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents d LEFT JOIN outbox o USING "
                    "(client_uuid) WHERE o.client_uuid IS NULL"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM outbox o LEFT JOIN local_documents d USING "
                    "(client_uuid) WHERE d.client_uuid IS NULL"),
              0);
    next = count("SELECT COUNT(*) FROM local_documents");
    (void)s;
    store_.reset();
  }
  EXPECT_FALSE(confirmed.empty());
}

}  // namespace
}  // namespace zelkor::storage_test

// test_tveng_context.cpp -- one engine context per thread, its defaults and its reset.
#include <gtest/gtest.h>

#include <thread>

#include "installer/engine/base/tv_platform.h"
#include "installer/engine/host/tar_context.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/top/tar_engine.h"
#include "scripted_host.h"

namespace {

TEST(TvengContext, OnePerThreadWithItsDefaults) {
  // Both calls must give the same object on one thread, whichever comes first.
  TAR_CONTEXT* mine = tar_get_context();
  ASSERT_NE(nullptr, mine);
  EXPECT_EQ(mine, tar_pEto());
  EXPECT_EQ(tvplat::ThreadId(), mine->thread_id);

  TAR_CONTEXT* other = nullptr;
  uint32_t error_after = 0;
  // Starts at -1 so that the 0 expected below can come from the new context alone.
  int verbose = -1;
  bool bare = false;
  std::thread t([&] {
    // Set before the context exists, since creating it is the step that could disturb the thread's
    // last error.
    tvplat::SetLastError(1234);
    other = tar_get_context();  // the first call on this thread creates it
    error_after = tvplat::LastError();
    verbose = other->verbose;
    bare = !other->host_ui && !other->host_progress && !other->rd_buf && !other->include_patterns;
  });
  // The results are read after the join, when the thread can no longer be writing them.
  t.join();
  EXPECT_NE(nullptr, other);
  EXPECT_NE(mine, other);
  EXPECT_EQ(1234u, error_after) << "the thread's last error survives the call";
  EXPECT_EQ(0, verbose);
  EXPECT_TRUE(bare) << "constructed, never reset: no host, progress, buffer or lists";
  // The context outlives its thread, so the test frees it.
  delete other;
}

TEST(TvengContext, ResetKeepsNameAndInterfacesInitMakesEmptyLists) {
  TAR_CONTEXT* c = tar_pEto();
  ScriptedHost host;
  tar_init_context(c);
  ASSERT_NE(nullptr, c->include_patterns);
  ASSERT_NE(nullptr, c->exclude_patterns);
  EXPECT_TRUE(c->include_patterns->IsEmpty());
  EXPECT_EQ(16, c->include_patterns->BlockSize());
  c->include_patterns->AddCopy("*.DLL");
  // Each field gets a value other than its default, volume_mode 0 against 1 for instance, so that
  // the reset is visible.
  strcpy(c->archive_name, "SETUP.ZIP");
  c->host_ui = &host;
  c->flags = kCtxHostQuery | kCtxRestartPending;
  c->verbose = 1;
  c->volume_mode = 0;
  c->error_code = 5;
  strcpy(c->password, "secret");

  tar_reset_context(c);
  EXPECT_STREQ("SETUP.ZIP", c->archive_name);
  EXPECT_EQ(&host, c->host_ui);
  EXPECT_EQ(nullptr, c->include_patterns) << "the lists are freed";
  EXPECT_EQ(0, c->flags);
  EXPECT_EQ(0, c->verbose);
  EXPECT_EQ(1, c->volume_mode);
  EXPECT_EQ(-1, c->recursion_limit);
  EXPECT_EQ(0u, c->error_code);
  EXPECT_STREQ("", c->password);
  EXPECT_STREQ("TVENG", c->prompt_caption);
  EXPECT_STREQ("TVENG ERROR", c->error_caption);
  // The host is a local and the context stays with the thread, so a pointer left here would be
  // released by a later tarObject after the host is gone.
  c->host_ui = nullptr;
  EXPECT_EQ(0, host.releases) << "a reset releases nothing";
}

TEST(TvengContext, EngineOpenReleasesTheEarlierHostOnce) {
  ScriptedHost first;
  // Clears away any host still registered on this thread before the count begins.
  tarObject();
  tar_RegisterTARUI(&first);
  TAR_CONTEXT* c = tarObject();
  EXPECT_EQ(1, first.releases);
  EXPECT_EQ(nullptr, c->host_ui);
  ASSERT_NE(nullptr, c->include_patterns);
  // The host was already dropped at the second opening, so closing must not release it again.
  tarFini(c);
  EXPECT_EQ(1, first.releases);
}

}  // namespace

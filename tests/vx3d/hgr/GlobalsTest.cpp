// The scene library's global record and the current resource manager.

#include "hgr/Globals.h"

#include <gtest/gtest.h>

#include "hgr/DefaultResourceManager.h"
#include "lang/GlobalStorage.h"
#include "support/gr/RecordingContext.h"

namespace {

class GlobalsTest : public ::testing::Test {
 protected:
  // Clearing the global record both before and after each test keeps one test's record and manager
  // out of the next; the context exists first so the managers made in the tests can be given it.
  GlobalsTest() : context(new vxtest::RecordingContext(64, 64)) { hgr::Globals::cleanup(); }
  ~GlobalsTest() override { hgr::Globals::cleanup(); }

  lang::Ptr<vxtest::RecordingContext> context;
};

// Cleanup with no record must leave get() and the global storage slot both null.
TEST_F(GlobalsTest, CleanupWithoutARecordOnlyClearsTheSlot) {
  EXPECT_EQ(nullptr, hgr::Globals::get());
  hgr::Globals::cleanup();
  EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.sceneGraph);
}

TEST_F(GlobalsTest, InitTwiceLeavesOneRecordWithNoManager) {
  // Init runs again after a manager was installed: afterwards the slot still holds a record, but
  // its resourceManager is empty, so the second init does not carry the earlier manager over.
  hgr::Globals::init();
  hgr::DefaultResourceManager::set(new hgr::DefaultResourceManager(context.ptr()));
  ASSERT_NE(nullptr, hgr::Globals::get()->resourceManager.ptr());
  hgr::Globals::init();
  ASSERT_NE(nullptr, hgr::Globals::get());
  EXPECT_EQ(hgr::Globals::get(), lang::GlobalStorage::sm_instance.sceneGraph);
  EXPECT_EQ(nullptr, hgr::Globals::get()->resourceManager.ptr());
}

TEST_F(GlobalsTest, GetInstallsADefaultManagerForTheContextOnce) {
  hgr::ResourceManager* first = hgr::DefaultResourceManager::get(context.ptr());
  ASSERT_NE(nullptr, first);
  EXPECT_NE(nullptr, dynamic_cast<hgr::DefaultResourceManager*>(first));
  EXPECT_EQ(first, hgr::DefaultResourceManager::get(context.ptr()));
  // A count of 1 means only the installed record holds the manager; the test keeps just a raw
  // pointer.
  EXPECT_EQ(1, first->referenceCount());
}

TEST_F(GlobalsTest, SetCountsTheManagerAndNullUninstalls) {
  lang::Ptr<hgr::DefaultResourceManager> mine = new hgr::DefaultResourceManager(context.ptr());
  hgr::DefaultResourceManager::set(mine.ptr());
  // Two references: the test's Ptr and the installed record.
  EXPECT_EQ(2, mine->referenceCount());
  // With a manager installed, get returns it even for a null context.
  EXPECT_EQ(mine.ptr(), hgr::DefaultResourceManager::get(nullptr));
  hgr::DefaultResourceManager::set(nullptr);
  EXPECT_EQ(1, mine->referenceCount());
  // The next get makes a new default manager.
  hgr::ResourceManager* fresh = hgr::DefaultResourceManager::get(context.ptr());
  EXPECT_NE(mine.ptr(), fresh);
  // Cleanup releases the installed manager and with it its context reference.
  const int contextRefs = context->referenceCount();
  hgr::Globals::cleanup();
  // The fresh default manager made above held one reference to the context, and cleanup drops it.
  EXPECT_EQ(contextRefs - 1, context->referenceCount());
  EXPECT_EQ(nullptr, lang::GlobalStorage::sm_instance.sceneGraph);
}

}  // namespace

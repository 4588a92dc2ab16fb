/*
 * Checks how flash service factories enter the process-wide list, how a connecting host finds them
 * by name and when a creation is refused. The fixture sets the process's list aside, so a test
 * sees the factories it builds itself, and these hand creation on to the test service's real
 * factory, found in the old list.
 */
#include <gtest/gtest.h>

#include "tests/services/flash/test_service.h"

namespace {

// Creates what the test service's factory does, unless it is `barren`.
struct Factory : ServiceFactory {
  using ServiceFactory::ServiceFactory;

  STPSpecClass* create(STPTransport* transport, int local, int remote) override {
    return barren ? nullptr : real->create(transport, local, remote);
  }

  static inline ServiceFactory* real = nullptr;
  bool barren = false;
};

// Gives the test a factory list of its own.
struct ServiceFactories : testing::Test {
  ServiceFactories() {
    const char* name = TestService::registered();
    process_list = std::exchange(globalServiceFactoryList, nullptr);
    Factory::real = process_list->findByName(name);
  }
  // Runs after the factories of the test body are gone, deletes the list they left and puts the
  // process's list back.
  ~ServiceFactories() override { delete std::exchange(globalServiceFactoryList, process_list); }

  bool opens(const char* name) { return sim::Host(link, target, {.service = name}).connected(); }

  ServiceFactoryList* process_list = nullptr;
  TinyTarget target;
  sim::InProcessLink link{{initializeService, negotiate, driveIdle, shutdownService}};
};

TEST_F(ServiceFactories, AreFoundByTheirExactNameInOrderOfRegistration) {
  // The last argument, false, keeps a factory out of the list, so no list comes into being.
  const Factory unlisted("a", -1, false);
  EXPECT_EQ(globalServiceFactoryList, nullptr);
  EXPECT_FALSE(opens("a"));

  const Factory b("b", -1, true), a("a", -1, true), later("a", -1, true);
  EXPECT_EQ(globalServiceFactoryList->count(), 3);
  EXPECT_EQ(*globalServiceFactoryList->first(), &b);
  EXPECT_EQ(globalServiceFactoryList->findByName("a"), &a);
  EXPECT_EQ(globalServiceFactoryList->findByName("A"), nullptr);
}

TEST_F(ServiceFactories, OnlyALimitOfZeroOrAFailedCreationRefuses) {
  Factory none("none", 0, true), one("one", 1, true), barren("barren", -1, true);
  barren.barren = true;
  EXPECT_FALSE(opens("none") || opens("barren"));
  EXPECT_FALSE(none.wasCreated() || barren.wasCreated());

  // A limit of 1 allows both opens, because the first host is gone before the second connects.
  EXPECT_TRUE(opens("one") && opens("one"));
  EXPECT_TRUE(one.wasCreated() && ServiceFactory::anyServiceCreated());
  EXPECT_EQ(one.getCount(), 0);
  EXPECT_FALSE(STPTransport::anyLive());
}

}  // namespace

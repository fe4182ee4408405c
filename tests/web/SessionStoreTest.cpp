/*
 * Checks the session store against a clock the test controls: ids are 32 lowercase hex characters
 * and distinct, idle time counts from the last lookup, renewal moves a session to a new id with or
 * without its values, and the count is capped by dropping the least recently used session. The
 * fixture's clock lambda returns m_now, so a test moves time by adding seconds to it instead of
 * sleeping. The last tests drive SessionHandle, which creates a session only on its first write
 * and reports which Set-Cookie value, if any, a response should carry.
 */
#include "web/http/SessionStore.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "web/http/SessionHandle.h"

namespace web {
namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    // The first option, 900, is the idle time-out in seconds that the expiry tests count against,
    // and maxSessions is the cap. The lambda captures this, so a store must not outlive its
    // fixture.
    SessionStore MakeStore(std::size_t maxSessions = 100) {
        return SessionStore({900, maxSessions}, [this] { return m_now; });
    }

    // A fixed start makes expiry arithmetic exact: 899 s stays under the time-out and 900 s
    // reaches it.
    std::time_t m_now = 1'700'000'000;
};

TEST_F(SessionStoreTest, IdsAreLongRandomAndDistinct) {
    // The cap of 2000 is above the 1000 sessions created, so no session is dropped during the
    // loop.
    SessionStore store = MakeStore(2000);
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        std::string id = store.Create()->Id();
        ASSERT_EQ(id.size(), 32u);  // 128 bits
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
    }
    // A set of 1000 entries means no id repeated over the 1000 draws.
    EXPECT_EQ(ids.size(), 1000u);
}

TEST_F(SessionStoreTest, IdleTimeOutRestartsWithEveryUse) {
    SessionStore store = MakeStore();
    std::string id = store.Create()->Id();
    // 899 s is one second short of the time-out, so the lookup succeeds, and that lookup restarts
    // the idle clock.
    m_now += 899;
    ASSERT_NE(store.Find(id), nullptr);
    m_now += 899;  // 1798 s after creation, but only 899 s idle
    ASSERT_NE(store.Find(id), nullptr);
    // A further 900 s without use reaches the time-out, so the session is gone and no longer
    // counted.
    m_now += 900;
    EXPECT_EQ(store.Find(id), nullptr);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Find("unknown"), nullptr);
}

TEST_F(SessionStoreTest, RenewGivesANewIdWithOrWithoutTheValues) {
    SessionStore store = MakeStore();
    // The same steps run once keeping the values and once dropping them. In both runs the old id
    // must stop resolving.
    for (bool keep : {true, false}) {
        auto old = store.Create();
        old->Set("URL", "Topic-3.htm");
        auto renewed = store.Renew(old->Id(), keep);
        EXPECT_NE(renewed->Id(), old->Id());
        EXPECT_EQ(store.Find(old->Id()), nullptr);
        EXPECT_EQ(store.Find(renewed->Id()), renewed);
        EXPECT_EQ(renewed->Get("URL"), keep ? "Topic-3.htm" : "");
    }
    // An unknown or timed-out id still yields a fresh session, never the old values.
    auto stale = store.Create();
    stale->Set("UserID", "7");
    // After 900 s the old id has expired, so Renew with keep set to true has no values left to
    // carry over.
    m_now += 900;
    EXPECT_EQ(store.Renew(stale->Id(), true)->Get("UserID"), "");
}

TEST_F(SessionStoreTest, EndRemovesAndTheCountIsBoundedByDroppingTheLeastRecentlyUsed) {
    SessionStore store = MakeStore(3);
    std::string first = store.Create()->Id();
    std::string second = store.Create()->Id();
    std::string third = store.Create()->Id();
    // Second and third were created at the same instant. Moving the clock one second makes the
    // lookup of first later than both.
    m_now += 1;
    store.Find(first);  // now second is the least recently used
    // A fourth session exceeds the cap of three, so second, now the least recently used, is
    // dropped.
    std::string fourth = store.Create()->Id();
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_EQ(store.Find(second), nullptr);
    for (const std::string& id : {first, third, fourth}) {
        EXPECT_NE(store.Find(id), nullptr);
    }
    store.End(third);
    // Ending an unknown id changes nothing, so the count falls only for third, from 3 to 2.
    store.End("unknown");
    EXPECT_EQ(store.Find(third), nullptr);
    EXPECT_EQ(store.Count(), 2u);
}

TEST_F(SessionStoreTest, HandleCreatesLazilyAndSaysWhichCookieToSend) {
    SessionStore store = MakeStore();
    const std::string flags = "; Path=/; HttpOnly; SameSite=Lax";

    // An empty cookie value stands for a request that brought no session.
    SessionHandle fresh(store, "");
    EXPECT_FALSE(fresh.Exists());
    EXPECT_EQ(fresh.Get("Status"), "");
    EXPECT_EQ(fresh.SetCookieValue(), std::nullopt);
    EXPECT_EQ(store.Count(), 0u) << "reading must not create a session";
    // The first write creates the session, and from then on the handle reports a cookie carrying
    // the new id.
    fresh.Set("Status", "Offline");
    std::string id = fresh.Current()->Id();
    EXPECT_EQ(fresh.SetCookieValue(), "IDHTTPSESSIONID=" + id + flags);

    SessionHandle returning(store, id);
    EXPECT_TRUE(returning.Exists());
    EXPECT_EQ(returning.Get("Status"), "Offline");
    // A handle opened with a known id sends no cookie, because the browser already holds that id.
    EXPECT_EQ(returning.SetCookieValue(), std::nullopt);

    SessionHandle renewing(store, id);
    std::string renewedId = renewing.Renew(true).Id();
    EXPECT_NE(renewedId, id);
    EXPECT_EQ(renewing.Get("Status"), "Offline");
    EXPECT_EQ(renewing.SetCookieValue(), "IDHTTPSESSIONID=" + renewedId + flags);

    SessionHandle restarting(store, renewedId);
    // Restart hands out a new id without the values and ends the renewed session.
    std::string restartedId = restarting.Restart().Id();
    EXPECT_NE(restartedId, renewedId);
    EXPECT_EQ(restarting.Get("Status"), "");
    EXPECT_EQ(store.Find(renewedId), nullptr);

    SessionHandle leaving(store, restartedId);
    leaving.Logout();
    EXPECT_FALSE(leaving.Exists());
    EXPECT_EQ(store.Find(restartedId), nullptr);
    // After Logout the cookie is cleared with an empty value and Max-Age=0, with the same path and
    // flags as when it was set.
    EXPECT_EQ(leaving.SetCookieValue(), "IDHTTPSESSIONID=; Max-Age=0" + flags);

    // An id of the right length and alphabet that the store never issued does not resolve.
    SessionHandle forged(store, "00000000000000000000000000000000");
    EXPECT_FALSE(forged.Exists());
}

TEST_F(SessionStoreTest, UpdateChangesSeveralValuesInOneStep) {
    SessionStore store = MakeStore();
    auto session = store.Create();
    session->Set("UserID", "5");
    session->Set("UserName", "张三");
    // Update passes the whole value map to a single callback, so the two removals and the
    // insertion land together, and the snapshot then holds Status alone.
    session->Update([](Session::Values& values) {
        values.erase("UserID");
        values.erase("UserName");
        values["Status"] = "Offline";
    });
    EXPECT_EQ(session->Snapshot(), (Session::Values{{"Status", "Offline"}}));
}

}  // namespace
}  // namespace web

// The queue that hands the rows of the cache build from the reading thread to the building one.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "web/HandOffQueue.h"

namespace {

using web::THandOffQueue;

// More items than the queue holds, through two threads: all arrive, in order, and the producer
// waits for room instead of losing any.
TEST(HandOffQueue, CarriesEveryItemInOrderBetweenTwoThreads) {
    THandOffQueue<int> queue(4);
    std::vector<int> received;
    std::thread consumer([&] {
        while (auto item = queue.Pop()) {
            received.push_back(*item);
        }
    });
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(queue.Push(i));
    }
    queue.Finish();
    consumer.join();
    ASSERT_EQ(received.size(), 10000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(received[static_cast<std::size_t>(i)], i);
    }
}

TEST(HandOffQueue, FinishStillDeliversWhatWasQueued) {
    THandOffQueue<int> queue(4);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_TRUE(queue.Push(2));
    queue.Finish();
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 2);
    EXPECT_EQ(queue.Pop(), std::nullopt);
}

// A consumer that gives up must release a producer waiting on a full queue.
TEST(HandOffQueue, CloseReleasesAWaitingProducerAndDropsTheRest) {
    THandOffQueue<int> queue(2);
    ASSERT_TRUE(queue.Push(1));
    ASSERT_TRUE(queue.Push(2));
    bool thirdAccepted = true;
    std::thread producer([&] { thirdAccepted = queue.Push(3); });
    queue.Close();
    producer.join();
    EXPECT_FALSE(thirdAccepted);
    EXPECT_EQ(queue.Pop(), std::nullopt);
    EXPECT_FALSE(queue.Push(4));
}

}  // namespace

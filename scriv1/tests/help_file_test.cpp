// The help file beside the program: every topic the program asks for is there, links resolve.
#include "platform/core/helpfile.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpFile, HoldsEveryTopicTheProgramNames) {
    const QString path = QString::fromLocal8Bit(qgetenv("SCRIV1_HELP_FILE"));
    const vb::HelpFile help = vb::HelpFile::load(path);
    EXPECT_EQ(help.title(), "Scrivane 1.0 Help");
    EXPECT_EQ(help.contentsTopic(), 1);
    for (long topic : {1L, 50L, 70L, 120L, 10001L, 10002L, 10003L, 10004L, 10005L, 10006L, 10007L, 10008L})
        EXPECT_NE(help.topic(topic), nullptr) << topic;
    for (const vb::HelpTopic& t : help.topics()) {
        EXPECT_FALSE(t.plainText().trimmed().isEmpty()) << t.number;
        for (const vb::HelpLink& link : t.links())
            EXPECT_NE(help.topic(link.topic), nullptr) << t.number << " links to " << link.topic;
    }
    EXPECT_FALSE(help.findKeyword("retrieve", false).isEmpty());
}

} // namespace

// findBytes must find what memmem finds, wherever the key lies and whatever bytes repeat.
#include "platform/core/bytesearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(FindBytes, FindsWhatMemmemFinds) {
    std::mt19937 rng(7);
    const std::string keys[] = {"S",    "St", "Start=", "Start=Title", "Start=aaaa", "aaaaaaaaaaaaaaaaaaaaa",
                                "=\r\n"};
    for (int round = 0; round < 400; ++round) {
        // Few distinct bytes, so partial matches of first and last bytes abound.
        std::string hay(size_t(rng() % 300), 'a');
        for (char& c : hay)
            c = "aSt=\r\nrTitle"[rng() % 12];
        const std::string& key = keys[size_t(round) % std::size(keys)];
        if (round % 3 == 0 && key.size() <= hay.size()) // the key at the very end
            hay.replace(hay.size() - key.size(), key.size(), key);
        for (size_t from = 0; from <= hay.size(); from += 1 + rng() % 40) {
            const char* expected = static_cast<const char*>(
                ::memmem(hay.data() + from, hay.size() - from, key.data(), key.size()));
            for (const bool wide : {true, false})
                EXPECT_EQ(vb::findBytes(hay.data() + from, hay.size() - from, key.data(), key.size(), wide),
                          expected)
                    << "round " << round << " from " << from << " key " << key << (wide ? " wide" : "");
        }
    }
}

} // namespace

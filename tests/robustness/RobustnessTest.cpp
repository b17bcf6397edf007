// Feeds every parser of the table many seeded mutations of valid inputs in one process.
// A crash, a hang or a read past the end of an input ends the run with the input's seed;
// an allocation far beyond an input's size fails the parser's test.
//
//   tests_robustness [--count N] [--seconds S] [--hang-ms MS]   N inputs per parser, at
//                                                               most S seconds each
//   tests_robustness --known-faults                             also the rows of parsers
//                                                               known to fail
//   tests_robustness --replay "png decoder" SEED                one input again

#include "Guards.h"
#include "Mutator.h"
#include "Parsers.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace Robustness {

namespace {

struct Options
{
    std::uint64_t Count = 1500;
    double Seconds = 4.0;
    unsigned HangMilliseconds = 10000;
    bool KnownFaults = false;
};

Options gOptions;

struct Outcome
{
    bool Accepted = false;
    std::size_t LargestAllocation = 0;
};

Outcome ParseOne(const Parser& parser, std::uint64_t seed, const Bytes& input)
{
    Outcome outcome;
    BeginInput(CurrentInput{parser.Name.c_str(), seed, input.size()});
    try {
        parser.Parse(input);
        outcome.Accepted = true;
    } catch (const std::exception&) {
        // Refusing bad input is the parser's right.
    }
    EndInput();
    outcome.LargestAllocation = LargestAllocation();
    return outcome;
}

Bytes InputOf(const Parser& parser, const std::vector<Bytes>& seeds, std::uint64_t seed)
{
    Random random(seed);
    return parser.MakeInput(seeds, random);
}

class RobustnessTest : public ::testing::TestWithParam<std::size_t>
{};

TEST_P(RobustnessTest, SurvivesMutatedInputs)
{
    const Parser& parser = Parsers().at(GetParam());
    if (!parser.KnownFault.empty() && !gOptions.KnownFaults) {
        GTEST_SKIP() << "known fault: " << parser.KnownFault;
    }
    const std::vector<Bytes> seeds = parser.Seeds();
    ASSERT_FALSE(seeds.empty());

    // The valid inputs themselves must pass, or the mutations would test nothing deep.
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const Outcome outcome = ParseOne(parser, 0, seeds[i]);
        EXPECT_TRUE(outcome.Accepted) << "seed input " << i << " of \"" << parser.Name << "\" is refused";
    }

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t ran = 0;
    std::uint64_t accepted = 0;
    std::size_t totalBytes = 0;
    std::size_t largest = 0;
    int failures = 0;
    for (std::uint64_t index = 0; index < gOptions.Count; ++index) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > gOptions.Seconds) {
            break;
        }
        const std::uint64_t seed = InputSeed(parser.Name, index);
        const Bytes input = InputOf(parser, seeds, seed);
        const Outcome outcome = ParseOne(parser, seed, input);
        ++ran;
        accepted += outcome.Accepted ? 1 : 0;
        totalBytes += input.size();
        largest = std::max(largest, outcome.LargestAllocation);
        const std::size_t limit = parser.AllocationLimit(input.size());
        if (outcome.LargestAllocation > limit) {
            ADD_FAILURE() << "\"" << parser.Name << "\" allocated " << outcome.LargestAllocation
                          << " bytes at once for a " << input.size() << "-byte input (limit " << limit
                          << "); replay with --replay \"" << parser.Name << "\" " << seed;
            if (++failures >= 5) {
                break;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "[ figures  ] %-20s %6llu inputs (%llu accepted) of %.0f bytes on average in %.1f s, "
        "largest allocation %zu bytes\n",
        parser.Name.c_str(), static_cast<unsigned long long>(ran), static_cast<unsigned long long>(accepted),
        ran != 0 ? static_cast<double>(totalBytes) / static_cast<double>(ran) : 0.0, seconds, largest);
    // The budget may cut the run short, never to nothing.
    EXPECT_GE(ran, std::min<std::uint64_t>(gOptions.Count, 10))
        << "too few inputs ran within the time budget";
}

// A reported seed is all it takes to find an input again: the same seed must give the
// same bytes, also after other inputs were made.
TEST(RobustnessReplay, ASeedAlwaysGivesTheSameInput)
{
    for (const Parser& parser : Parsers()) {
        const std::vector<Bytes> seeds = parser.Seeds();
        std::vector<Bytes> first;
        for (std::uint64_t index = 0; index < 20; ++index) {
            first.push_back(InputOf(parser, seeds, InputSeed(parser.Name, index)));
        }
        std::size_t differentFromSeeds = 0;
        for (std::uint64_t index = 20; index-- > 0;) {
            const Bytes again = InputOf(parser, seeds, InputSeed(parser.Name, index));
            EXPECT_EQ(first[index], again) << parser.Name << " input " << index;
            differentFromSeeds += std::find(seeds.begin(), seeds.end(), again) == seeds.end() ? 1 : 0;
        }
        // Mutations that give back a valid seed now and then are fine; always would test nothing.
        EXPECT_GE(differentFromSeeds, 15u) << parser.Name;
    }
}

std::string RowName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    for (char c : Parsers().at(info.param).Name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parsers, RobustnessTest, ::testing::Range<std::size_t>(0, Parsers().size()),
                         RowName);

// Runs one input of a parser again and tells what happened.
int Replay(const std::string& name, std::uint64_t seed)
{
    for (const Parser& parser : Parsers()) {
        if (parser.Name != name) {
            continue;
        }
        const Bytes input = InputOf(parser, parser.Seeds(), seed);
        std::printf("replaying \"%s\" seed %llu: %zu bytes\n", name.c_str(),
                    static_cast<unsigned long long>(seed), input.size());
        std::fflush(stdout);
        const Outcome outcome = ParseOne(parser, seed, input);
        std::printf("%s; largest allocation %zu bytes (limit %zu)\n",
                    outcome.Accepted ? "accepted" : "refused", outcome.LargestAllocation,
                    parser.AllocationLimit(input.size()));
        return 0;
    }
    std::fprintf(stderr, "no parser named \"%s\"\n", name.c_str());
    return 2;
}

} // namespace

} // namespace Robustness

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    using Robustness::gOptions;
    std::string replayName;
    std::uint64_t replaySeed = 0;
    bool replay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            gOptions.Count = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--seconds" && i + 1 < argc) {
            gOptions.Seconds = std::strtod(argv[++i], nullptr);
        } else if (arg == "--hang-ms" && i + 1 < argc) {
            gOptions.HangMilliseconds = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--known-faults") {
            gOptions.KnownFaults = true;
        } else if (arg == "--replay" && i + 2 < argc) {
            replay = true;
            replayName = argv[++i];
            replaySeed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    // Dropped data becomes shell links, which need COM on this thread.
    if (FAILED(::OleInitialize(nullptr))) {
        std::fprintf(stderr, "OLE could not start\n");
        return 1;
    }
    Robustness::InstallGuards(gOptions.HangMilliseconds);
    const int result = replay ? Robustness::Replay(replayName, replaySeed) : RUN_ALL_TESTS();
    ::OleUninitialize();
    return result;
}

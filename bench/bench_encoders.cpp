// Encoding speed of the stand-in encoder against the lame command-line
// encoder: the same 60-second stereo WAV (44.1 kHz, 16 bit), Layer III,
// 128 kbit/s joint stereo CBR at LAME's default quality (-q 3), each run as
// a process of its own with its console output discarded. The stand-in's
// benchmark reports its time as a ratio to lame's (goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// Declared here so posix_spawnp can hand the benchmark's own environment to each child process.
extern char **environ;

namespace {

namespace fs = std::filesystem;

const fs::path &WorkDir()
{
    // Built once, on first call, as a directory named after the process id so parallel runs do not
    // share files; main removes it after the benchmarks.
    static const fs::path dir = [] {
        fs::path path = fs::temp_directory_path() / ("tw_bench_encoders_" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return dir;
}

// A minute of music-like sound: a few tones with vibrato over soft noise,
// so the encoder has real work in every band.
const std::string &SourceWav()
{
    // Generated once; every later call returns the same path. On an open failure the whole program
    // exits, because neither benchmark can run without it.
    static const std::string path = [] {
        const std::string file = (WorkDir() / "source.wav").string();
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *out = sf_open(file.c_str(), SFM_WRITE, &info);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            std::exit(1);
        }
        // A fixed seed makes every run write the same samples.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.03);
        const long frames = 60L * 44100;
        std::vector<short> block(2 * 4096);
        const double twoPi = 2.0 * std::numbers::pi;
        for (long done = 0; done < frames;) {
            // 60 s is 2,646,000 frames: 645 full blocks of 4096, then one of 4080.
            const long count = std::min<long>(4096, frames - done);
            for (long i = 0; i < count; ++i) {
                const double t = double(done + i) / 44100.0;
                // Scales the tone frequencies by up to 1 % either way, five times a second.
                const double vibrato = 1.0 + 0.01 * std::sin(twoPi * 5.0 * t);
                const double left = 0.3 * std::sin(twoPi * 220.0 * vibrato * t)
                    + 0.15 * std::sin(twoPi * 1320.0 * t) + noise(random);
                const double right = 0.3 * std::sin(twoPi * 330.0 * vibrato * t)
                    + 0.1 * std::sin(twoPi * 4400.0 * t) + noise(random);
                // Clamping before scaling by 32000 keeps the product inside the range of short
                // even when noise peaks push past 1.0.
                block[size_t(2 * i)] = short(std::clamp(left, -1.0, 1.0) * 32000);
                block[size_t(2 * i + 1)] = short(std::clamp(right, -1.0, 1.0) * 32000);
            }
            sf_writef_short(out, block.data(), count);
            done += count;
        }
        sf_close(out);
        return file;
    }();
    return path;
}

// Runs a program with its output sent to /dev/null; false when it fails.
bool RunQuietly(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Order matters: fd 1 is opened on /dev/null first and then copied onto fd 2, so stderr is
    // discarded too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // The p variant searches PATH, which is how a bare "lame" is found.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal or exiting nonzero both count as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double g_lameSeconds = 0.0;

void Measure(benchmark::State &state, const std::vector<std::string> &argv, double *meanSeconds)
{
    // Forces the WAV to exist before timing starts, so its generation never lands in the first
    // iteration.
    const std::string &source = SourceWav();
    (void)source;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunQuietly(argv)) {
            state.SkipWithError("the encoder failed");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With UseManualTime, this wall time of the child process is what the benchmark reports.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Not reached after SkipWithError, so iterations() is never zero here.
    const double mean = total / double(state.iterations());
    if (meanSeconds)
        *meanSeconds = mean;
    // A 2 s mean encode gives 60 / 2 = 30 times real time.
    state.counters["x_realtime"] = 60.0 / mean;
}

void BM_LameCommandLine(benchmark::State &state)
{
    Measure(state,
            {"lame", "--quiet", "-m", "j", "-b", "128", "-q", "3", SourceWav(),
             (WorkDir() / "lame.mp3").string()},
            &g_lameSeconds);
}

void BM_StandInMf98Enc(benchmark::State &state)
{
    double mean = 0.0;
    Measure(state,
            {TW_STAGE_DIR "/mp3.dll", SourceWav(), (WorkDir() / "standin.mp3").string(), "-M1", "-B64"},
            &mean);
    if (g_lameSeconds > 0.0)
        state.counters["ratio_to_lame"] = mean / g_lameSeconds;
}

} // namespace

BENCHMARK(BM_LameCommandLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StandInMf98Enc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The error_code overload keeps a failed removal from throwing at exit.
    std::error_code ignored;
    fs::remove_all(WorkDir(), ignored);
    return 0;
}

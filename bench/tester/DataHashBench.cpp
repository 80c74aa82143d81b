// SPDX-License-Identifier: MIT
// The data file's SHA-256: the tester's hash (libcrypto) beside OpenSSL's own one-shot speed
// and Qt's hash it replaced, and a data file loaded with its hash taken in the same pass
// beside the load followed by a second pass of Qt's hash (as before).
#include "data/DataFile.h"
#include "data/TextFormat.h"
#include "session/SessionFile.h"
#include "session/Sha256.h"

#include <QCryptographicHash>
#include <QFile>

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace korvel::tester;

namespace {

// Times SHA-256 in two settings: over a 64 MiB buffer in memory, and as part of loading a
// generated data file. Both inputs are function-local statics, built on first use and then shared.
// Each benchmark fetches its input before its timing loop, so building it isn't measured. The
// in-memory runs report bytes per second, while the load runs compare hashing during the read,
// hashing in a second read and no hash at all. The main function removes the file once the runs
// are over.
constexpr std::size_t bufferBytes = 64 << 20;
constexpr std::size_t piece = 1 << 16;

const std::string &buffer()
{
    static const std::string bytes = [] {
        std::string b(bufferBytes, '\0');
        // Keeps bits 13 to 20 of the product, so the bytes vary but are the same on every run: i =
        // 1 gives 2654435761 >> 13 = 324027, whose low byte is 187.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = char((i * 2654435761u) >> 13);
        return b;
    }();
    return bytes;
}

void BM_Sha256_Tester(benchmark::State &state)
{
    const std::string &bytes = buffer();
    for (auto _ : state) {
        Sha256 hash;
        // The buffer splits into exactly 1024 pieces of 65536 bytes; substr would also shorten a
        // last partial piece.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            hash.add(std::string_view(bytes).substr(at, piece));
        benchmark::DoNotOptimize(hash.hex());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256_Tester)->Unit(benchmark::kMillisecond);

// The floor: OpenSSL's one call over the whole buffer.
void BM_Sha256_OpenSslOneShot(benchmark::State &state)
{
    const std::string &bytes = buffer();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA256(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256_OpenSslOneShot)->Unit(benchmark::kMillisecond);

void BM_Sha256_Qt(benchmark::State &state)
{
    const std::string &bytes = buffer();
    for (auto _ : state) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The view takes its length as given, unlike substr, so min keeps a last piece from
        // running past the end.
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            hash.addData(QByteArrayView(bytes.data() + at, qsizetype(std::min(piece, bytes.size() - at))));
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256_Qt)->Unit(benchmark::kMillisecond);

// One million one-minute bars, some 44 MB, in a file of its own.
const std::string &dataFile()
{
    static const std::string path = [] {
        // A writable array, since mkstemp puts the real name over the X's in place.
        char name[] = "/tmp/korvel-hash-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        FILE *out = ::fdopen(fd, "w");
        std::fputs("Time,Open,High,Low,Close,Volume\n", out);
        for (int i = 0; i < 1'000'000; ++i) {
            // Low can drop below 1.1, which the zero padding handles: i = 0 gives p = 10000 and a
            // low of 9980, written as 1.09980.
            const int p = 10000 + i % 9000; // 1.10000 to 1.18999
            std::fprintf(out, "%s,1.%05d,1.%05d,1.%05d,1.%05d,%d\n",
                TextFormat::dateTime(1705276800 + 60 * std::int64_t(i)).c_str(), p, p + 20, p - 20, p + 5, i % 97);
        }
        std::fclose(out);
        return std::string(name);
    }();
    return path;
}

void BM_LoadHashedInOnePass(benchmark::State &state)
{
    const std::string &path = dataFile();
    for (auto _ : state) {
        // Declared before the load because the callback feeds it by reference; the digest is taken
        // only after the load has returned.
        Sha256 hash;
        const PriceData data = loadPriceData(path, [&](std::string_view bytes) { hash.add(bytes); });
        benchmark::DoNotOptimize(hash.hex());
        if (!data.sinkGotAll)
            state.SkipWithError(data.error.c_str());
    }
}
// Wall time sets the result, and CPU time covers the whole process, so work on other threads is
// counted too.
BENCHMARK(BM_LoadHashedInOnePass)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LoadThenQtHashInASecondPass(benchmark::State &state)
{
    const std::string &path = dataFile();
    for (auto _ : state) {
        const PriceData data = loadPriceData(path);
        QFile file(QString::fromStdString(path));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        file.open(QIODevice::ReadOnly);
        hash.addData(&file);
        benchmark::DoNotOptimize(hash.result());
        if (!data.error.empty())
            state.SkipWithError(data.error.c_str());
    }
}
BENCHMARK(BM_LoadThenQtHashInASecondPass)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The baseline: subtracting it from the other two load times gives what each way of hashing adds.
void BM_LoadOnly(benchmark::State &state)
{
    const std::string &path = dataFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPriceData(path).bars.size());
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(dataFile().c_str());
    return 0;
}

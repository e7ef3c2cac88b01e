// Cost of building the length tables of one capture and of decoding it, for a
// 67-length NEC frame and a full 128-length capture.
#include <benchmark/benchmark.h>

#include "analysis/Capture.h"
#include "analysis/Decoders.h"

using namespace rivo::analysis;

namespace {

// The buffer is zeroed first, so entries past IR_BufferLength are 0. In the full case the lengths
// come from 10 + (i * 7) % 50, which lies in 10..59; for example, i = 1 gives 17.
void load(AnalysisState& s, bool full) {
    s.IR_Buffer = {};
    if (full) {
        for (int i = 0; i < 128; ++i) s.IR_Buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 + (i * 7) % 50);
        s.IR_BufferLength = 128;
    } else {
        s.IR_Buffer[0] = 213;
        s.IR_Buffer[1] = 106;
        for (int i = 2; i < 67; ++i)
            s.IR_Buffer[static_cast<std::size_t>(i)] = i % 2 == 0 ? 13 : ((i * 5) % 3 == 0 ? 40 : 13);
        s.IR_BufferLength = 67;
    }
}

void BM_decodeIR_Buffer(benchmark::State& st) {
    AnalysisState s;
    load(s, st.range(0) != 0);
    for (auto _ : st) {
        decodeIR_Buffer(s);
        benchmark::DoNotOptimize(s.SpaceLengths.data());
    }
}
// Arg 0 loads the 67-length frame and Arg 1 the 128-length capture.
BENCHMARK(BM_decodeIR_Buffer)->Arg(0)->Arg(1);

template <void (*Decode)(AnalysisState&, TProtocol&)>
void BM_decode(benchmark::State& st) {
    AnalysisState s;
    load(s, st.range(0) != 0);
    // The tables are built once outside the loop, so only the decoder is timed, on a fresh
    // TProtocol each iteration.
    decodeIR_Buffer(s);
    for (auto _ : st) {
        TProtocol p;
        Decode(s, p);
        benchmark::DoNotOptimize(p.Code);
    }
}
// The template argument picks which decoder function pointer is measured.
BENCHMARK(BM_decode<decodePDM>)->Arg(0)->Arg(1);
BENCHMARK(BM_decode<decodeITV>)->Arg(0)->Arg(1);
BENCHMARK(BM_decode<decodeRAW>)->Arg(0)->Arg(1);
BENCHMARK(BM_decode<decodeRC6>)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();

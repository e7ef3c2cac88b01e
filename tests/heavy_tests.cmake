# The tests that need many seconds of processor time under the sanitizers,
# with a hang guard that leaves room for that when the processors are shared
# many ways (the stress mode of the test command, other builds beside it).
# Read by ctest after the discovered tests, so that they exist here.
set(rivo_heavy_tests
  # About 10 s: some 9000 entries, each through a document and back.
  ActionsDocument.EveryEntryADeviceHoldsRoundTrips
  # About 13 s: every corpus capture analysed by the terminal program and its
  # pictures read back by xmllint.
  CliAnalyze.SvgOfEveryCorpusCaptureHasItsMarksAndBits
)
set_tests_properties(${rivo_heavy_tests} PROPERTIES TIMEOUT 900)

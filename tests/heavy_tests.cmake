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

# The longest tests, with the seconds each took in the test command's run
# from a fresh clone (sixteen at a time on two cores). ctest starts tests of
# higher cost first; a fresh clone has no measured costs yet, so without
# these the longest tests (numbered last) started last and ran on alone for
# a minute and a half after everything else had finished. A name that no
# longer exists is ignored by ctest.
set(rivo_test_costs
  ui_test_window_sweep.sweep:Firmware_dropreply 102
  ui_test_window_sweep.sweep:Firmware_corrupt 101
  ui_test_window_sweep.sweep:Firmware_silent 100
  ui_test_window_sweep.sweep:Firmware_unplug 85
  ActionsDocument.EveryEntryADeviceHoldsRoundTrips 79
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_corrupt 76
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_dropreply 58
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_silent 57
  CliAnalyze.SvgOfEveryCorpusCaptureHasItsMarksAndBits 55
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_unplug 42
  Commands/LateAnswer.EndsAsWhenAnsweredAtOnce/FirmwareInstall 41
  CheckedReads.ActionTableIsReadTwiceBeforeItGoesBackOrIntoAFile 41
  FirmwareUpdate.From20To21AndBackWritesImageVersionAndIntervals 36
  SimMemory.ActionTableEntriesAndPinsRoundTrip 32
  ui_test_firmware.afterARestartFailureTheNextOpeningClosesWithoutTheQuestion 31
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_corrupt 31
  CheckedReads.ProfileSaveAndTeachBackupKeepTheFileOnABadRead 31
  TeachRc5.DeclinedTemplateFindsToggleBit12 31
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_dropreply 30
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/InfoBasic_silent 29
  ui_test_firmware.fromTheMainWindowNotesReachWindowAndLogFileAndTheInitialisationPaints 28
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Info_silent 28
)
while(rivo_test_costs)
  list(POP_FRONT rivo_test_costs rivo_name rivo_cost)
  set_tests_properties("${rivo_name}" PROPERTIES COST "${rivo_cost}")
endwhile()

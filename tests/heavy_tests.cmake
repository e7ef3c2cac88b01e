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
  ui_test_window_sweep.sweep:Firmware_dropreply 109
  ui_test_window_sweep.sweep:Firmware_corrupt 107
  ui_test_window_sweep.sweep:Firmware_silent 105
  ui_test_window_sweep.sweep:Firmware_unplug 90
  FirmwareUpdate.AFaultAroundTheRestartIsSaidAndNothingIsWrittenFromABadRead 89
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_corrupt 78
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_silent 64
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_dropreply 61
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/FirmwareInstall_unplug 56
  Commands/LateAnswer.EndsAsWhenAnsweredAtOnce/FirmwareInstall 42
  CheckedReads.ActionTableIsReadTwiceBeforeItGoesBackOrIntoAFile 38
  FirmwareUpdate.From20To21AndBackWritesImageVersionAndIntervals 36
  CliAnalyze.SvgOfEveryCorpusCaptureHasItsMarksAndBits 33
  SimMemory.ActionTableEntriesAndPinsRoundTrip 32
  ui_test_firmware.afterARestartFailureTheNextOpeningClosesWithoutTheQuestion 30
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_corrupt 30
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_dropreply 29
  TeachRc5.DeclinedTemplateFindsToggleBit12 29
  CheckedReads.ProfileSaveAndTeachBackupKeepTheFileOnABadRead 29
  ui_test_firmware.fromTheMainWindowNotesReachWindowAndLogFileAndTheInitialisationPaints 28
  TeachUnknown.UnlistedRemoteIsLearnedWithItsLengths 26
  TeachMce.DeclinedTemplateFindsToggleBitAndMask 26
  ui_test_window_sweep.sweep:Firmware_late 25
  Causes/TeachRealRemote.IsLearnedThroughTheStandIn/iLife_V3_V5_V8_X5 25
  Causes/TeachRealRemote.IsLearnedThroughTheStandIn/NEC_RU_M124 25
  ui_test_firmware.listSelectsTheInstalledVersionAndInstallsWithProgress 25
  FirmwareUpdate.ElevenFailuresEndTheTransferAndAnInstallFromUpdateModeSucceeds 25
  Causes/TeachRealRemote.IsLearnedThroughTheStandIn/DOMO_DO8149 24
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/InfoBasic_dropreply 24
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Info_silent 24
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/InfoBasic_silent 24
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Info_dropreply 24
  Causes/TeachRealRemote.IsLearnedThroughTheStandIn/BRIO_WORLD_IR102_Train_ChA 23
  ui_test_remotewindow.fullTeachInThroughAllThreePhases 23
  ui_test_window_sweep.sweep:TeachIn_silent 23
  FirmwareServer.InstallFromTheServerWritesImageVersionAndIntervals 23
  ui_test_window_sweep.sweep:LircLearn_silent 22
  ui_test_window_sweep.sweep:TeachIn_dropreply 22
  ui_test_window_sweep.sweep:TeachIn_corrupt 22
  ui_test_window_sweep.sweep:TeachIn_unplug 21
  ActionsDocument.EveryEntryADeviceHoldsRoundTrips 21
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/InfoBasic_corrupt 21
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Info_corrupt 21
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_silent 21
  Commands/FaultSweep.EndsAsBeforeOrAsWithoutFaultOrSaysPartial/Teach_unplug 21
)
while(rivo_test_costs)
  list(POP_FRONT rivo_test_costs rivo_name rivo_cost)
  set_tests_properties("${rivo_name}" PROPERTIES COST "${rivo_cost}")
endwhile()

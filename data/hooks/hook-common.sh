# Shared by the hooks in this folder; sourced, not run.
#
# Settings come from /etc/default/rivomatic when it exists (another file when
# RIVOMATIC_HOOK_CONFIG names one), as shell assignments:
#   RIVOMATIC_PORT=/dev/ttyACM0   the receiver's port (default: searched for)
#   RIVOMATIC_LEAD=5              minutes to wake before the start
#   RIVOMATIC_CLI=rivomatic-cli   the terminal program
# and the settings each hook names for itself.
rivomatic_config=${RIVOMATIC_HOOK_CONFIG:-/etc/default/rivomatic}
if [ -r "$rivomatic_config" ]; then
    # shellcheck source=/dev/null
    . "$rivomatic_config"
fi

rivomatic() {
    "${RIVOMATIC_CLI:-rivomatic-cli}" ${RIVOMATIC_PORT:+--port "$RIVOMATIC_PORT"} "$@"
}

# A line for the system log, where a hook run at shutdown is read afterwards.
rivomatic_log() {
    logger -t rivomatic -- "$*" 2>/dev/null || true
}

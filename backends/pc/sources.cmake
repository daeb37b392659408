# The PC's parts, for every build that runs the game: the native one
# (backends/CMakeLists.txt) and the page's (backends/web/CMakeLists.txt).
set(PELMORIX_PC_PARTS bios_keys.cpp idle_gate.cpp idle_pass.cpp key_ring.cpp mouse_driver.cpp pad_keys.cpp pointer.cpp
                       record_feed.cpp record_script.cpp retrace.cpp speaker_synth.cpp)
list(TRANSFORM PELMORIX_PC_PARTS PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

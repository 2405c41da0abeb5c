# The desktop entry's 128-pixel icon, compiled into the program as the bytes
# of icons/128x128.png (written only when they change, so builds stay quiet).
set(_tillro_icon "${CMAKE_SOURCE_DIR}/icons/128x128.png")
file(READ "${_tillro_icon}" _tillro_icon_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _tillro_icon_bytes "${_tillro_icon_hex}")
file(CONFIGURE OUTPUT "${GEN_DIR}/desktop_icon.inc" CONTENT "${_tillro_icon_bytes}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tillro_icon}")

# cmake -DOBJDUMP=<objdump> -DPROGRAM=<program.exe> -P check-system-dlls.cmake
# Fails when the Windows program imports a DLL that Windows itself does not have (the C++
# runtime, pthreads, the toolkit, zlib...): the program must run alone, copied anywhere.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
set(system_dlls
  advapi32 comctl32 comdlg32 crypt32 dwmapi gdi32 gdiplus imm32 kernel32 msimg32 msvcrt ole32
  oleacc oleaut32 rpcrt4 shell32 shlwapi user32 uxtheme version winmm winspool.drv ws2_32
  wsock32)
set(foreign "")
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" name)
  string(REGEX REPLACE "\\.dll$" "" name "${name}")
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs that Windows does not have: ${foreign}")
endif()

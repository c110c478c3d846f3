@echo off
rem How a login script reads the edition: the output of osedition.exe is
rem captured into a variable, then shown between brackets so that a
rem trailing blank is visible.
set "EDITION="
for /f "delims=" %%e in ('osedition.exe') do set "EDITION=%%e"
echo [%EDITION%]

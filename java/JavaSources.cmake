# SPDX-License-Identifier: GPL-3.0-or-later
# The sources of kestrovan.jar, one list for the Linux build and the Windows cross build. The
# includer sets KESTROVAN_JNIDIR_FROM_JARDIR, KESTROVAN_FULL_JNIDIR and KESTROVAN_SYSTEM_JNIDIR
# first: the install layout that org.kestrovan.internal.Layout is generated with, beside the
# version, which is the project's.
set(KESTROVAN_VERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/Layout.java.in
  ${CMAKE_BINARY_DIR}/generated/org/kestrovan/internal/Layout.java @ONLY)
# The module org.kestrovan (java/module-info.java): the solver API (org.kestrovan) and, in packages
# it does not export, the model file formats (org.kestrovan.formats) and the internals
# (org.kestrovan.internal).
set(KESTROVAN_JAVA_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/ApiAccess.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/AtomicFile.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/IncumbentRelay.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/LpArrays.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/MipStarts.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/ModelArrays.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/ModelChecks.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/NameIndex.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/NameLookup.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/NativeLibrary.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/Ownership.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/PathBytes.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/PositionIndex.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/Race.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/SolveRequest.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/SolveResult.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/TemporaryNames.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/internal/Threads.java
  ${CMAKE_BINARY_DIR}/generated/org/kestrovan/internal/Layout.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/Formats.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/GlpkFormats.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/ModelBuilder.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/ModelRead.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/MpsBounds.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/MpsReader.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/MpsScanner.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/MpsWriter.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/formats/NameTable.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Backtracking.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Basis.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Branching.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Cut.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Incumbent.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/MathProgModel.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Method.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Model.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/ModelFileException.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/ModelFormat.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/MpsFormatException.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Options.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Pricing.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/RatioTest.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Range.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Ranging.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/ReadOptions.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Solution.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Solver.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/SolverException.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/Status.java)
# The command-line jar adds class kestrovan (unnamed package) and the command line; the release's
# command-line artifact holds these alone, beside the module's jar.
set(KESTROVAN_JAVA_CLI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kestrovan.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/Arguments.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/CallArrays.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/ConvertCommand.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/FileNames.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/Versions.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/Main.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/ModelFiles.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/OptionTable.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/OutputTarget.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/Progress.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/SolutionWriter.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/SolveArguments.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/SolveCommand.java
  ${CMAKE_CURRENT_LIST_DIR}/org/kestrovan/cli/SolveHelp.java)
set(KESTROVAN_JAVA_SOURCES ${KESTROVAN_JAVA_CLI_SOURCES} ${KESTROVAN_JAVA_MODULE_SOURCES})
# Debian's jar the command line's solve mode uses (package libgoogle-gson-java): on the compiler's
# class path, and named by the jar's manifest (java/MANIFEST.MF, Class-Path) so that java -jar
# finds it. The modes read their options with a table of their own (cli/OptionTable.java) rather
# than picocli: an option library's set-up by reflection cost more than the rest of the start.
set(KESTROVAN_JAVA_LIBRARY_JARS /usr/share/java/gson.jar)
foreach(_jar IN LISTS KESTROVAN_JAVA_LIBRARY_JARS)
  if(NOT EXISTS ${_jar})
    message(FATAL_ERROR "${_jar} is missing: install Debian's libgoogle-gson-java")
  endif()
endforeach()
# The jar's Main-Class.
set(KESTROVAN_JAVA_MAIN_CLASS org.kestrovan.cli.Main)

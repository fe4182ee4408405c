# Included through CMAKE_PROJECT_INCLUDE by run-service-bench while bench/CMakeLists.txt does not add
# the service folder itself: defines its targets once the top-level folder (and so qn_core) is
# complete. A deferred call may not add a folder, so it includes the folder's list file instead;
# its arguments are read when it runs, hence the path is kept in a variable now.
if(NOT DEFINED QN_SERVICE_BENCH_LIST)
    set(QN_SERVICE_BENCH_LIST ${CMAKE_CURRENT_LIST_DIR}/CMakeLists.txt)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${QN_SERVICE_BENCH_LIST})
endif()

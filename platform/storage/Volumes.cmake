# The volumes of the storage kit and the watcher of the mount table.
target_sources(beplatform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/MountTable.cpp
	${CMAKE_CURRENT_LIST_DIR}/BVolume.cpp
	${CMAKE_CURRENT_LIST_DIR}/BVolumeRoster.cpp
	${CMAKE_CURRENT_LIST_DIR}/MountWatcher.cpp)

# The list and outline views and their row index.
target_sources(beplatform PRIVATE
	${CMAKE_CURRENT_LIST_DIR}/RowTree.cpp
	${CMAKE_CURRENT_LIST_DIR}/BListItem.cpp
	${CMAKE_CURRENT_LIST_DIR}/BStringItem.cpp
	${CMAKE_CURRENT_LIST_DIR}/BListView.cpp
	${CMAKE_CURRENT_LIST_DIR}/BOutlineListView.cpp)

# The program's layers, lowest first: one folder each, its static library, and the layers it uses
# directly. The libraries link by this table (twinfold_link_layer) and the layering test reads it too
# (CheckLayers.cmake): a folder may include its own headers and those of the layers its row names,
# nothing else, however far down a layer lies (the window never reaches past the game session to the
# desktop). A new layer is one line below and its add_subdirectory.
#
#               folder    library             uses directly
set(twinfold_layer_table
    "model      twinfold_model"
    "solver     twinfold_solver     model"
    "base       twinfold_base"
    "platform   twinfold_platform   base"
    "screen     twinfold_screen     platform base"
    "settings   twinfold_settings"
    "news       twinfold_news"
    "history    twinfold_history"
    "engine     twinfold_engine     model solver base platform screen settings history"
    "ui         twinfold_ui         engine news settings history model base"
    "app        twinfold_cli        ui engine history model solver platform settings"
)

# TWINFOLD_LAYERS lists the folders; TWINFOLD_LIBRARY_<folder> and TWINFOLD_USES_<folder> hold the rest
# of each row.
set(TWINFOLD_LAYERS "")
foreach(row IN LISTS twinfold_layer_table)
    string(REGEX REPLACE " +" ";" row "${row}")
    list(POP_FRONT row layer library)
    list(APPEND TWINFOLD_LAYERS ${layer})
    set(TWINFOLD_LIBRARY_${layer} ${library})
    set(TWINFOLD_USES_${layer} ${row})
endforeach()

# Links <target> to the libraries of the layers that <layer> uses. USING names fewer of them, for a
# target that needs only part of what its folder may use (the command line without the window); a
# layer outside the table's row is refused.
function(twinfold_link_layer target layer)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USING")
    set(uses ${TWINFOLD_USES_${layer}})
    if(DEFINED arg_USING)
        foreach(used IN LISTS arg_USING)
            if(NOT used IN_LIST uses)
                message(FATAL_ERROR "${target}: ${layer}/ may not use ${used}/ (cmake/Layers.cmake)")
            endif()
        endforeach()
        set(uses ${arg_USING})
    endif()
    set(libraries "")
    foreach(used IN LISTS uses)
        list(APPEND libraries ${TWINFOLD_LIBRARY_${used}})
    endforeach()
    target_link_libraries(${target} PUBLIC ${libraries})
endfunction()

# Folders that read the desktop but never send it input: the locator finds the game and says where to
# press; every press, release, pointer move and key goes through the engine's hands, with their checks.
set(TWINFOLD_LOOK_ONLY screen)

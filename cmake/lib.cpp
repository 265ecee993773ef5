// trovela_lib is made of the folders' object libraries.

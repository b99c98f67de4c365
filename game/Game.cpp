// Game components; see the headers of this directory.

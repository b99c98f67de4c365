// Platform services; see the headers of this directory.

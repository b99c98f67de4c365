// Box physics; see the headers of this directory.

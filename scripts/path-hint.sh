#!/usr/bin/env bash
# Tells how to reach the programs installed in ~/.local/bin when the shell does not
# search there (root's shell on Debian does not), and says nothing when it does.
set -euo pipefail
bin="$HOME/.local/bin"
case ":$PATH:" in
    *":$bin:"* | *":$bin/:"*) exit 0 ;;
esac
cat << HINT

Note: $bin is not on your PATH, so typing kelvane-render (or Kelvane) alone
gives "command not found". Run it as $bin/kelvane-render, or let the shell
search that folder, in this terminal and in every new one:

    export PATH="\$HOME/.local/bin:\$PATH"
    echo 'export PATH="\$HOME/.local/bin:\$PATH"' >> ~/.bashrc
HINT

# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion of kavio-cli: commands, their options, the values of --kind and --format, and
# folders.

set -l commands preview apply undo
complete -c kavio-cli -f

complete -c kavio-cli -n "not __fish_seen_subcommand_from $commands" -a preview -d 'neue Namen und Zeiten zeigen, nichts ändern'
complete -c kavio-cli -n "not __fish_seen_subcommand_from $commands" -a apply -d 'umbenennen und umdatieren'
complete -c kavio-cli -n "not __fish_seen_subcommand_from $commands" -a undo -d 'den neuesten Lauf zurücknehmen'
complete -c kavio-cli -n "not __fish_seen_subcommand_from $commands" -l version -d 'Version zeigen'
complete -c kavio-cli -s h -l help -d 'Hilfe zeigen'

set -l scan '__fish_seen_subcommand_from preview apply'
complete -c kavio-cli -n $scan -s d -l date -d 'Jahr, Monat und Tag dem Dateinamen voranstellen'
complete -c kavio-cli -n $scan -s s -l sender -d 'den Absender dem Dateinamen voranstellen'
complete -c kavio-cli -n $scan -s k -l kind -x -a 'eml msg outlook' -d 'Art der Maildateien'
complete -c kavio-cli -n $scan -s f -l format -x -a 'tsv json' -d 'Ausgabe'
complete -c kavio-cli -n $scan -l name -x -d 'Vorlage des neuen Namens'
complete -c kavio-cli -n $scan -l windows-names -d 'Namen nach den Regeln von Windows bilden'
complete -c kavio-cli -n $scan -s r -l recursive -d 'Unterordner einbeziehen'

complete -c kavio-cli -n '__fish_seen_subcommand_from apply' -l no-backup -d 'kein Backup anlegen'
complete -c kavio-cli -n '__fish_seen_subcommand_from apply undo' -s y -l yes -d 'nicht fragen'
complete -c kavio-cli -n '__fish_seen_subcommand_from undo' -l list -d 'die Läufe zeigen, die sich zurücknehmen lassen'

# The folder.
complete -c kavio-cli -n "__fish_seen_subcommand_from $commands" -a '(__fish_complete_directories (commandline -ct))'

# The data of a whole migration: what the sending PC's user has in their profile, and the
# checks that it arrived. Source after scripts/common.sh.

# The category folders of a profile that the data page offers (favourites, music, pictures,
# documents, desktop, mail, videos), relative to the profile.
PAIR_CATEGORIES=(Favorites Music Pictures Documents Desktop "AppData/Local/Microsoft/Outlook" Videos)

# The profile folder of the PC's own user (Linux path), from its drive C: folder.
pair_profile() {
    find "$1/users" -mindepth 1 -maxdepth 1 -type d ! -name Public ! -name Default | head -n 1
}

# Writes a file of random bytes: path, size in bytes.
pair_noise() { mkdir -p "$(dirname "$1")"; head -c "$2" /dev/urandom >"$1"; }

# Fills the user's profile with a realistic set of files: drive C: folder, then "small" (a
# few MB) or "demo" (the same and a video of a few hundred MB).
pair_fill_profile() {
    local c=$1 size=$2 p
    p=$(pair_profile "$c")
    [ -n "$p" ] || return 1
    pair_noise "$p/Documents/Reports/2026/Quarterly report Q1.xlsx" 310000
    pair_noise "$p/Documents/Reports/2026/Archive/minutes[1].txt" 2400
    printf 'Rent: paid\r\nInsurance: March\r\n' >"$p/Documents/Reports/budget.txt"
    mkdir -p "$p/Documents/편지"
    printf '안녕하세요. 잘 지내시죠?\r\n' >"$p/Documents/편지/안부 편지.txt"
    pair_noise "$p/Documents/[draft] plan (v2).docx" 120000
    : >"$p/Documents/empty notes.txt"
    pair_noise "$p/Pictures/Holiday 2026/beach.jpg" 1500000
    pair_noise "$p/Pictures/Holiday 2026/Фото у моря.jpg" 800000
    pair_noise "$p/Pictures/scan 001.png" 90000
    printf 'Call the bank on Monday\r\n' >"$p/Desktop/notes.txt"
    pair_noise "$p/Desktop/Invoices/invoice-0042.pdf" 64000
    mkdir -p "$p/Favorites/Links"
    printf '[InternetShortcut]\r\nURL=http://intranet.example/\r\n' >"$p/Favorites/Links/Intranet.url"
    pair_noise "$p/Music/Album (2019)/01 - Opening.mp3" 700000
    pair_noise "$p/AppData/Local/Microsoft/Outlook/mailbox.pst" 2500000
    pair_noise "$p/Videos/clip.mp4" 400000
    if [ "$size" = demo ]; then
        pair_noise "$p/Videos/Family/Summer 2026.mp4" $((300 * 1024 * 1024))
    fi
}

# Registers a few installed applications on a PC (its uninstall entries), as a used PC has.
pair_install_apps() {
    local pc=$1 app
    for app in "Office Suite 2024" "Photo Studio" "Tax Helper 2026"; do
        with_pc "$pc" "$WINE" reg add "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$app" \
            /v DisplayName /d "$app" /f >/dev/null 2>&1 || return 1
    done
    with_pc "$pc" wineserver -w
}

# Every file of the sending user's category folders is in the new account's profile on the
# receiving PC, byte for byte. Arguments: the two drive C: folders, the new account's name.
pair_check_carried() {
    local send_profile recv_profile="$2/users/$3" dir file rel bad=0 n=0
    send_profile=$(pair_profile "$1")
    [ -d "$recv_profile" ] || { echo "no profile $3 on the receiving PC"; return 1; }
    for dir in "${PAIR_CATEGORIES[@]}"; do
        [ -d "$send_profile/$dir" ] || continue
        while IFS= read -r -d '' file; do
            rel=${file#"$send_profile/"}
            n=$((n + 1))
            if ! cmp -s "$file" "$recv_profile/$rel"; then
                echo "differs or missing: $rel"
                bad=1
            fi
        done < <(find "$send_profile/$dir" -type f -print0)
    done
    echo "carried files compared: $n"
    [ "$n" -gt 0 ] && [ "$bad" = 0 ]
}

# A UTF-16 file of the program folder as UTF-8 text.
pair_text() { iconv -f UTF-16 -t UTF-8 "$1" 2>/dev/null | tr -d '\r'; }

# The files the run leaves: the receiving PC's information file with the sending PC's
# sections, the application list and the rules file as the sending PC made them, both logs.
# Arguments: the two program folders (Linux paths).
pair_check_run_files() {
    local send=$1 recv=$2 info section ok=0
    info=$(pair_text "$recv/PCInfo.txt")
    for section in OS ACCOUNT DISK SCAN; do
        grep -q "^\[$section\]" <<<"$info" || { echo "PCInfo.txt lacks [$section]"; ok=1; }
    done
    grep -q '^FILESNUM=[1-9]' <<<"$info" || { echo "PCInfo.txt has no file count"; ok=1; }
    cmp -s "$send/Applist.ini" "$recv/Applist.ini" || { echo "Applist.ini differs"; ok=1; }
    [ "$(head -c 2 "$recv/Applist.ini" | od -An -tx1 | tr -d ' ')" = fffe ] || { echo "Applist.ini is not UTF-16LE"; ok=1; }
    local arch=x64
    [ -f "$send/x64/MigCustom.xml" ] || arch=x86
    cmp -s "$send/$arch/MigCustom.xml" "$recv/$arch/MigCustom.xml" 2>/dev/null ||
        cmp -s "$send/$arch/MigCustom.xml" "$recv/x86/MigCustom.xml" 2>/dev/null ||
        cmp -s "$send/$arch/MigCustom.xml" "$recv/x64/MigCustom.xml" || { echo "the rules file differs"; ok=1; }
    [ -s "$send/JXQ_LOG.txt" ] || { echo "the sending PC has no log"; ok=1; }
    [ -s "$recv/JXQ_LOG.txt" ] || { echo "the receiving PC has no log"; ok=1; }
    [ ! -e "$recv/USMT/USMT.MIG" ] || { echo "the receiving PC kept its store after the apply"; ok=1; }
    return $ok
}

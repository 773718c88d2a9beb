Attribute VB_Name = "modText"
Option Explicit

Public Const GREETING = "Bienvenue à bord"

Public Function Shout(ByVal s As String) As String
    Shout = UCase$(s) & "!"
End Function
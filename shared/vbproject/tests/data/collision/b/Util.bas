Attribute VB_Name = "ModB"
Public Function Which() As String
    Which = "B"
End Function
